#include "console/backends/cwdaemon_keyer.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "console/morse.h"

namespace logvane {
namespace {

constexpr const char* kDefaultPort = "6789";
constexpr char kEsc = '\x1b';

// Host and port of "host:port", "host" or "[v6]:port".
std::pair<std::string, std::string> splitAddress(const std::string& address) {
    if (!address.empty() && address.front() == '[') {
        std::size_t close = address.find(']');
        if (close != std::string::npos) {
            std::string host = address.substr(1, close - 1);
            if (close + 1 < address.size() && address[close + 1] == ':')
                return {host, address.substr(close + 2)};
            return {host, kDefaultPort};
        }
    }
    std::size_t colon = address.rfind(':');
    if (colon == std::string::npos || address.find(':') != colon) return {address, kDefaultPort};
    return {address.substr(0, colon), address.substr(colon + 1)};
}

// A UDP socket connected to the address, so that only the daemon's answers come back. IPv4 is
// tried first: the daemon listens on IPv4 only, and "localhost" may name ::1 first.
int connectedSocket(const std::string& address) {
    auto [host, port] = splitAddress(address);
    std::string reason = "no address";
    for (int family : {AF_INET, AF_UNSPEC}) {
        addrinfo hints{};
        hints.ai_family = family;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* found = nullptr;
        int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
        if (rc != 0) {
            reason = ::gai_strerror(rc);
            continue;
        }
        for (addrinfo* a = found; a; a = a->ai_next) {
            int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                              a->ai_protocol);
            if (fd < 0) {
                reason = std::strerror(errno);
                continue;
            }
            if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
                ::freeaddrinfo(found);
                return fd;
            }
            reason = std::strerror(errno);
            ::close(fd);
        }
        ::freeaddrinfo(found);
    }
    throw std::runtime_error("keyer: cannot reach " + address + ": " + reason);
}

}  // namespace

CwdaemonKeyer::CwdaemonKeyer(const std::string& address)
    : address_(address), socket_(connectedSocket(address)) {
    startThread();
}

CwdaemonKeyer::~CwdaemonKeyer() {
    stopThread();
    ::close(socket_);
}

void CwdaemonKeyer::datagram(const std::string& bytes) {
    // A daemon that is not running makes the send fail (refused); the missing echo says so.
    [[maybe_unused]] ssize_t n = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

void CwdaemonKeyer::run() {
    int wpm = 28;
    unsigned long serial = 0;
    std::string echo;  // the answer awaited for the message going out; empty when none
    std::int64_t deadline = 0;
    for (;;) {
        const int timeout =
            echo.empty() ? -1 : static_cast<int>(std::max<std::int64_t>(0, deadline - nowMs()));
        Wake wake = waitFor(std::chrono::milliseconds(timeout), socket_);
        if (wake.command) {
            Command& c = *wake.command;
            switch (c.kind) {
                case Command::Stop:
                    return;
                case Command::Speed:
                    wpm = c.wpm;
                    datagram(std::string{kEsc, '2'} + std::to_string(wpm));
                    break;
                case Command::Abort:
                    if (!echo.empty()) datagram(std::string{kEsc, '4'});
                    echo.clear();
                    break;
                case Command::Send:
                    if (!echo.empty()) datagram(std::string{kEsc, '4'});
                    datagram(c.message.text);
                    echo = std::to_string(++serial);
                    datagram(std::string{kEsc, 'h'} + echo);
                    echo = "h" + echo + "\r\n";
                    deadline = nowMs() + morseMs(c.message.text, wpm) + kAnswerGrace.count();
                    break;
            }
            continue;
        }
        if (wake.readable) {
            char buffer[512];
            ssize_t n;
            while ((n = ::recv(socket_, buffer, sizeof buffer, 0)) >= 0 || errno == ECONNREFUSED) {
                if (n > 0 && !echo.empty() &&
                    std::string(buffer, static_cast<std::size_t>(n)) == echo) {
                    echo.clear();
                    ended();
                }
            }
            continue;
        }
        if (!echo.empty() && nowMs() >= deadline) {
            echo.clear();
            note("keyer: no answer from " + address_);
            ended();
        }
    }
}

}  // namespace logvane
