#include "support/nats_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "support/loopback_daemon.h"

namespace logvane::testing {

bool NatsServer::available() { return std::system("command -v nats-server >/dev/null 2>&1") == 0; }

NatsServer::NatsServer(std::string storeDir)
    : storeDir_(std::move(storeDir)), port_(freeLoopbackPort()) {
    start();
}

NatsServer::~NatsServer() {
    resume();
    stop();
}

void NatsServer::start() {
    if (pid_ > 0) return;
    const std::string port = std::to_string(port_);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::execlp("nats-server", "nats-server", "-js", "-a", "127.0.0.1", "-p", port.c_str(), "-sd",
                 storeDir_.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    awaitLoopbackDaemon(pid_, port_, 1000, "nats-server");
}

void NatsServer::stop() { stopDaemon(pid_, 500); }

void NatsServer::pause() {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void NatsServer::resume() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
}

}  // namespace logvane::testing
