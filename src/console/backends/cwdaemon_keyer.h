#pragma once
// Morse through a cwdaemon: text in UDP datagrams, ESC "2" for the speed, ESC "4" to abort,
// and an ESC "h" echo after each message to learn when it has been keyed.

#include <string>

#include "console/backends/keyer_thread.h"

namespace logvane {

class CwdaemonKeyer : public ThreadedKeyer {
  public:
    // `address` is "host:port" (or "host", port 6789; "[v6]:port"). Throws std::runtime_error
    // naming the address when the host cannot be found or no socket can be made.
    explicit CwdaemonKeyer(const std::string& address);
    ~CwdaemonKeyer() override;
    bool sendsMorse() const override { return true; }

    // A message is given this long beyond its Morse time for the daemon's echo.
    static constexpr std::chrono::milliseconds kAnswerGrace{2000};

  private:
    void run() override;
    void datagram(const std::string& bytes);

    std::string address_;
    int socket_ = -1;
};

}  // namespace logvane
