#pragma once
// A nats-server with JetStream that a test starts on a free loopback port, with its store in a
// folder the test made, and stops by its pid; it can be stopped, paused and started again on the
// same port and store, as a station's server going away would.

#include <sys/types.h>

#include <string>

namespace logvane::testing {

class NatsServer {
  public:
    // True when nats-server is installed (tests skip otherwise).
    static bool available();
    // Starts `nats-server -js` on 127.0.0.1 at a free port storing under `storeDir`; waits
    // until it takes connections.
    explicit NatsServer(std::string storeDir);
    ~NatsServer();
    NatsServer(const NatsServer&) = delete;
    NatsServer& operator=(const NatsServer&) = delete;

    std::string url() const { return "nats://127.0.0.1:" + std::to_string(port_); }
    void start();
    // SIGTERM, then SIGKILL; reaps it.
    void stop();
    // SIGSTOP / SIGCONT: a hung server.
    void pause();
    void resume();

  private:
    std::string storeDir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace logvane::testing
