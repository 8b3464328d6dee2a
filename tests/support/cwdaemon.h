#pragma once
// A cwdaemon for tests: started on the null device on a free loopback port and stopped by its
// pid, and a relay in front of it that keeps every datagram sent to the daemon. Header-only,
// so that the tests under a pseudo-terminal use it too.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loopback_daemon.h"

extern char** environ;

namespace logvane::testing {

using Datagrams = std::vector<std::string>;

inline int boundUdp(std::uint16_t port = 0) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline std::uint16_t portOf(int fd) {
    sockaddr_in a{};
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    return ntohs(a.sin_port);
}

// A port nothing listens on right now.
inline std::uint16_t freePort() {
    int fd = boundUdp();
    std::uint16_t port = portOf(fd);
    ::close(fd);
    return port;
}

inline bool haveCwdaemon() { return ::access("/usr/sbin/cwdaemon", X_OK) == 0; }

// cwdaemon in the foreground on the null device, on a port of its own; stopped by its pid.
class Daemon {
  public:
    Daemon() : port_(freePort()) {
        std::string portText = std::to_string(port_);
        const char* argv[] = {"cwdaemon",       "-n",   "-d", "null", "-x", "n", "-p",
                              portText.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        if (posix_spawn(&pid_, "/usr/sbin/cwdaemon", &actions, nullptr,
                        const_cast<char* const*>(argv), daemonEnvironment().data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // It is ready once it answers an echo; it answers only after something was keyed.
        int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port_);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // Until it listens, each try is refused at once, and the tries are spaced in time. Once
        // it listens, one try is left to be answered: its blank must be keyed first, and more
        // blanks would keep it keying.
        for (int i = 0; i < 20 && !ready_; ++i) {
            ::send(probe, " ", 1, 0);
            ::send(probe, "\x1bhup", 4, 0);
            pollfd p{probe, POLLIN, 0};
            char buffer[64];
            if (::poll(&p, 1, 1000) > 0 && ::recv(probe, buffer, sizeof buffer, 0) > 0)
                ready_ = true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::close(probe);
    }
    ~Daemon() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool ready() const { return ready_; }
    std::uint16_t port() const { return port_; }

  private:
    std::uint16_t port_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

// Passes datagrams between the keyer and the daemon, keeping those each side sent.
class Relay {
  public:
    explicit Relay(std::uint16_t daemonPort) : front_(boundUdp()), back_(boundUdp()) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(daemonPort);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(back_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        thread_ = std::thread([this] { pass(); });
    }
    ~Relay() {
        stop_ = true;
        thread_.join();
        ::close(front_);
        ::close(back_);
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(portOf(front_)); }
    Datagrams sent() {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    Datagrams answers() {
        std::lock_guard lock(mutex_);
        return answers_;
    }

  private:
    void pass() {
        sockaddr_in keyer{};
        socklen_t keyerSize = 0;
        char buffer[1024];
        while (!stop_) {
            pollfd fds[2] = {{front_, POLLIN, 0}, {back_, POLLIN, 0}};
            if (::poll(fds, 2, 20) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                keyerSize = sizeof keyer;
                ssize_t n = ::recvfrom(front_, buffer, sizeof buffer, 0,
                                       reinterpret_cast<sockaddr*>(&keyer), &keyerSize);
                if (n >= 0) {
                    std::lock_guard lock(mutex_);
                    sent_.emplace_back(buffer, static_cast<std::size_t>(n));
                    ::send(back_, buffer, static_cast<std::size_t>(n), 0);
                }
            }
            if (fds[1].revents & POLLIN) {
                ssize_t n = ::recv(back_, buffer, sizeof buffer, 0);
                if (n >= 0) {
                    std::lock_guard lock(mutex_);
                    answers_.emplace_back(buffer, static_cast<std::size_t>(n));
                }
                if (n >= 0 && keyerSize > 0)
                    ::sendto(front_, buffer, static_cast<std::size_t>(n), 0,
                             reinterpret_cast<sockaddr*>(&keyer), keyerSize);
            }
        }
    }

    int front_, back_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    Datagrams sent_;
    Datagrams answers_;
};

}  // namespace logvane::testing
