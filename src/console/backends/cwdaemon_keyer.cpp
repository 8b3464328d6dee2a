#include "console/backends/cwdaemon_keyer.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "console/morse.h"

namespace logvane {
namespace {

constexpr const char* kDefaultPort = "6789";
constexpr char kEsc = '\x1b';
// Characters the daemon does not key as the sign they stand for: '+' and '-' step its speed,
// '~' stretches a gap, '^' asks for an echo, '*' keys AR and '!' keys SN.
constexpr std::string_view kDaemonMeanings = "+-~^*!";
// The daemon keys at most this many bytes of one datagram and drops the rest.
constexpr std::size_t kDatagramBytes = 256;
// How long an abort may take to be answered before the next message goes out anyway.
constexpr int kAbortAnswerMs = 500;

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

bool cwdaemonKeys(char ch) {
    const auto byte = static_cast<unsigned char>(ch);
    return byte >= 32 && byte < 127 && kDaemonMeanings.find(ch) == std::string_view::npos;
}

std::vector<std::string> cwdaemonPieces(std::string_view text) {
    std::vector<std::string> pieces;
    while (text.size() > kDatagramBytes) {
        // Cut after the last blank that fits, so that no word is split across two datagrams.
        std::size_t cut = text.rfind(' ', kDatagramBytes - 1);
        cut = cut == std::string_view::npos ? kDatagramBytes : cut + 1;
        pieces.emplace_back(text.substr(0, cut));
        text.remove_prefix(cut);
    }
    if (!text.empty()) pieces.emplace_back(text);
    return pieces;
}

CwdaemonKeyer::CwdaemonKeyer(const std::string& address)
    : address_(address), socket_(connectedSocket(address)) {
    startThread();
}

CwdaemonKeyer::~CwdaemonKeyer() {
    stopThread();
    ::close(socket_);
}

bool CwdaemonKeyer::datagram(const std::string& bytes) {
    // A refusal of an earlier datagram is reported by the next send, which then sends nothing:
    // once reported it is gone, so the datagram is sent again.
    bool refused = false;
    for (int tries = 0; tries < 2; ++tries) {
        if (::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) >= 0) return refused;
        if (errno != ECONNREFUSED) return refused;
        refused = true;
    }
    return refused;
}

void CwdaemonKeyer::run() {
    int wpm = 28;
    unsigned long serial = 0;
    std::string echo;  // the answer awaited for the message going out; empty when none
    std::int64_t deadline = 0;
    std::int64_t echoWait = 0;  // the awaited message's keying time and the grace after it
    // After an abort the daemon answers "break" in place of the stopped message's echo, once it
    // has stopped it. The next message waits for that (or for a short while): a daemon sent
    // datagrams faster than it carries out aborts loses the last of them, echo requests too.
    bool aborting = false;
    std::string stopped;  // the echo of the message aborted, which may come instead
    std::int64_t abortUntil = 0;
    std::optional<std::string> next;  // the message waiting for the abort's answer

    auto refused = [&] {
        echo.clear();
        aborting = false;
        next.reset();
        note("keyer: no answer from " + address_);
        ended();
    };
    auto start = [&](std::string text) {
        std::erase_if(text, [](char c) { return !cwdaemonKeys(c); });
        const std::vector<std::string> pieces = cwdaemonPieces(text);
        if (pieces.empty()) {
            ended();
            return;
        }
        echo = "h" + std::to_string(++serial);
        // The echo request goes before the text it is to follow: the daemon answers it once
        // what comes after it has been keyed. A refusal reported by the first send may be old
        // news; one reported later is this message's.
        std::vector<std::string> datagrams(pieces.begin(), pieces.end() - 1);
        datagrams.push_back(std::string{kEsc} + echo);
        datagrams.push_back(pieces.back());
        bool refusal = false;
        for (std::size_t i = 0; i < datagrams.size(); ++i)
            if (datagram(datagrams[i]) && i > 0) refusal = true;
        echo += "\r\n";
        echoWait = morseMs(text, wpm) + kAnswerGrace.count();
        deadline = nowMs() + echoWait;
        if (refusal) refused();
    };
    auto abortGoingOut = [&] {
        datagram(std::string{kEsc, '4'});
        aborting = true;
        stopped = echo;
        abortUntil = nowMs() + kAbortAnswerMs;
        echo.clear();
    };
    auto abortAnswered = [&] {
        aborting = false;
        stopped.clear();
        if (next) start(*std::exchange(next, std::nullopt));
    };

    for (;;) {
        std::int64_t until = -1;
        if (!echo.empty()) until = deadline;
        if (aborting) until = until < 0 ? abortUntil : std::min(until, abortUntil);
        const int timeout =
            until < 0 ? -1 : static_cast<int>(std::max<std::int64_t>(0, until - nowMs()));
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
                    next.reset();
                    if (!echo.empty()) abortGoingOut();
                    break;
                case Command::Send:
                    if (!echo.empty()) abortGoingOut();
                    if (aborting)
                        next = c.message.text;  // a later key replaces one not yet sent
                    else
                        start(c.message.text);
                    break;
            }
            continue;
        }
        if (wake.readable) {
            char buffer[512];
            bool refusal = false;
            for (;;) {
                ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
                if (n < 0 && errno == ECONNREFUSED) {
                    refusal = true;
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) break;
                const std::string answer(buffer, static_cast<std::size_t>(n));
                if (aborting && (answer == "break\r\n" || answer == stopped)) abortAnswered();
                if (!echo.empty() && answer == echo) {
                    echo.clear();
                    ended();
                } else if (!echo.empty()) {
                    // A late answer to an earlier message: the daemon is alive but behind, and
                    // keys the awaited message only after it.
                    deadline = std::max(deadline, nowMs() + echoWait);
                }
            }
            // Nothing listens at the address: that is the answer, and none will come.
            if (refusal && (!echo.empty() || next)) refused();
            aborting = aborting && !refusal;
            continue;
        }
        if (aborting && nowMs() >= abortUntil) abortAnswered();
        if (!echo.empty() && nowMs() >= deadline) {
            echo.clear();
            note("keyer: no answer from " + address_);
            ended();
        }
    }
}

}  // namespace logvane
