#pragma once
// Morse through a cwdaemon: text in UDP datagrams, ESC "2" for the speed, ESC "4" to abort,
// and an ESC "h" echo request before each message to learn when it has been keyed.

#include <string>
#include <string_view>
#include <vector>

#include "console/backends/keyer_thread.h"

namespace logvane {

// True for a character the daemon keys as the Morse sign it stands for: not a control byte,
// nor one of the characters the daemon reads as a command of its own.
bool cwdaemonKeys(char ch);
// The datagrams a text goes out in: each one the daemon keys whole, cut after a blank where
// one is near.
std::vector<std::string> cwdaemonPieces(std::string_view text);

class CwdaemonKeyer : public ThreadedKeyer {
  public:
    // `address` is "host:port" (or "host", port 6789; "[v6]:port"). Throws std::runtime_error
    // naming the address when the host cannot be found or no socket can be made.
    explicit CwdaemonKeyer(const std::string& address);
    ~CwdaemonKeyer() override;
    bool sendsMorse() const override { return true; }
    bool keys(char ch) const override { return cwdaemonKeys(ch); }

    // A message is given this long beyond its Morse time for the daemon's echo.
    static constexpr std::chrono::milliseconds kAnswerGrace{2000};

  private:
    void run() override;
    // True when the send reported a refusal (of this or an earlier datagram).
    bool datagram(const std::string& bytes);

    std::string address_;
    int socket_ = -1;
};

}  // namespace logvane
