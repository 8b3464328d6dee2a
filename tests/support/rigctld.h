#pragma once
// hamlib's dummy radio behind a rigctld that the test starts on a free loopback port and stops
// by its pid; a second client (rigctl) moves it, as an operator turning the dial would.

#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace logvane::testing {

class Rigctld {
  public:
    // True when rigctld and rigctl are installed (tests skip otherwise).
    static bool available();
    // Starts `rigctld -m 1` on 127.0.0.1 at a free port; waits until it takes connections.
    Rigctld();
    // Stops it (SIGTERM, then SIGKILL) and reaps it.
    ~Rigctld();
    Rigctld(const Rigctld&) = delete;
    Rigctld& operator=(const Rigctld&) = delete;

    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // Runs one rigctl command against it ("F 7025000", "M CW 500"); true on RPRT 0.
    bool command(const std::string& words) const;
    // Stops it now (a radio going away); start() brings it back on the same port.
    void stop();
    void start();
    bool running() const { return pid_ > 0; }

  private:
    int port_ = 0;
    pid_t pid_ = -1;
};

// A rigctld that gives odd answers: a relay on a free loopback port in front of a real one that
// passes every command through except the frequency reading, which it answers with the text
// set (when one is set), as a radio with a broken firmware or a garbled line would.
class RigctldRelay {
  public:
    explicit RigctldRelay(int rigctldPort);
    ~RigctldRelay();
    RigctldRelay(const RigctldRelay&) = delete;
    RigctldRelay& operator=(const RigctldRelay&) = delete;

    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // The answer to "f" from now on ("nan", "-7025000"); empty: the radio's own.
    void answerFrequencyWith(std::string text);

  private:
    void serve();
    void relay(int client);

    int rigctldPort_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string frequencyAnswer_;
    std::thread thread_;
};

}  // namespace logvane::testing
