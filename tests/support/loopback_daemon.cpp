/*
 * Finds a free TCP port, waits until a started process accepts connections on it, and stops such a
 * process. The pid is passed by reference and becomes -1 once the process has been reaped, so a
 * later stopDaemon does nothing. Waiting goes in steps of 20 ms, so 50 tries come to about a
 * second.
 */
#include "support/loopback_daemon.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <stdexcept>
#include <thread>

namespace logvane::testing {

int freeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("no free loopback port");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

// The probe is a real connection, closed at once, so the daemon sees a client that sends nothing.
bool acceptsOnLoopback(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

void awaitLoopbackDaemon(pid_t& pid, int port, int tries, const std::string& name) {
    for (int i = 0; i < tries; ++i) {
        if (acceptsOnLoopback(port)) return;
        int status;
        // A daemon that exits early is reported at once instead of after all the tries, and is
        // reaped here.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            throw std::runtime_error(name + " did not start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Stopped before the throw so that the process does not outlive the failed start.
    stopDaemon(pid, tries);
    throw std::runtime_error(name + " took no connection");
}

void stopDaemon(pid_t& pid, int tries) {
    // kill treats 0 and -1 as whole groups of processes, so these values must not reach it.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status;
    for (int i = 0; i < tries; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    pid = -1;
}

}  // namespace logvane::testing
