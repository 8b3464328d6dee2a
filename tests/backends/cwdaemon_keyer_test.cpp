// The cwdaemon keyer against a real daemon on the loopback, through a relay that records
// every datagram the keyer sends.
#include <gtest/gtest.h>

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
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/backends/cwdaemon_keyer.h"

extern char** environ;

namespace logvane {
namespace {

using Datagrams = std::vector<std::string>;

int boundUdp(std::uint16_t port = 0) {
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

std::uint16_t portOf(int fd) {
    sockaddr_in a{};
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    return ntohs(a.sin_port);
}

// A port nothing listens on right now.
std::uint16_t freePort() {
    int fd = boundUdp();
    std::uint16_t port = portOf(fd);
    ::close(fd);
    return port;
}

bool haveCwdaemon() { return ::access("/usr/sbin/cwdaemon", X_OK) == 0; }

// cwdaemon in the foreground on the null device, on a port of its own; stopped by its pid.
class Daemon {
public:
    Daemon() : port_(freePort()) {
        std::string portText = std::to_string(port_);
        const char* argv[] = {"cwdaemon", "-n", "-d", "null", "-x", "n", "-p", portText.c_str(),
                              nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, "/usr/sbin/cwdaemon", &actions, nullptr,
                        const_cast<char* const*>(argv), environ) != 0)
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

// Passes datagrams between the keyer and the daemon, keeping those the keyer sent.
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
};

// Waits on the keyer's wake descriptor, as the terminal does, until its message has ended.
KeyerNews untilIdle(Keyer& keyer, int limitMs = 6000) {
    KeyerNews all;
    for (int waited = 0; waited < limitMs; waited += 50) {
        pollfd p{keyer.wakeDescriptor(), POLLIN, 0};
        ::poll(&p, 1, 50);
        KeyerNews news = keyer.takeNews();
        all.notes.insert(all.notes.end(), news.notes.begin(), news.notes.end());
        all.sending = news.sending;
        if (!news.sending) return all;
    }
    return all;
}

TEST(CwdaemonKeyer, SendsSpeedTextAndEchoAndLearnsWhenTheMessageEnded) {
    if (!haveCwdaemon()) GTEST_SKIP() << "cwdaemon is not installed";
    Daemon daemon;
    ASSERT_TRUE(daemon.ready());
    Relay relay(daemon.port());
    CwdaemonKeyer keyer(relay.address());

    keyer.setSpeed(40);
    ASSERT_EQ(keyer.send({"TEST", "F2"}), std::nullopt);
    EXPECT_TRUE(keyer.takeNews().sending);
    KeyerNews news = untilIdle(keyer);
    EXPECT_FALSE(news.sending);
    EXPECT_TRUE(news.notes.empty());  // the echo came, not the time limit
    EXPECT_EQ(relay.sent(), (Datagrams{"\x1b" "240", "TEST", "\x1bh1"}));

    // Esc: the abort goes out at once and the keyer is idle at once.
    ASSERT_EQ(keyer.send({"PARIS PARIS PARIS", "F4"}), std::nullopt);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    keyer.abort();
    EXPECT_FALSE(keyer.takeNews().sending);
    // A message replacing another aborts it first.
    ASSERT_EQ(keyer.send({"CQ CQ CQ", "F2"}), std::nullopt);
    ASSERT_EQ(keyer.send({"E", "F8"}), std::nullopt);
    news = untilIdle(keyer);
    EXPECT_FALSE(news.sending);
    EXPECT_TRUE(news.notes.empty());
    EXPECT_EQ(relay.sent(),
              (Datagrams{"\x1b" "240", "TEST", "\x1bh1", "PARIS PARIS PARIS", "\x1bh2", "\x1b" "4",
                         "CQ CQ CQ", "\x1bh3", "\x1b" "4", "E", "\x1bh4"}));
}

TEST(CwdaemonKeyer, WithoutADaemonTheMessageEndsWithANoteAndNothingWaits) {
    const std::string address = "127.0.0.1:" + std::to_string(freePort());
    CwdaemonKeyer keyer(address);
    keyer.setSpeed(50);
    ASSERT_EQ(keyer.send({"E", "F8"}), std::nullopt);
    // send returned before anything could have been answered: the wait is on the thread.
    EXPECT_TRUE(keyer.takeNews().sending);
    KeyerNews news = untilIdle(keyer, 10000);
    EXPECT_FALSE(news.sending);
    EXPECT_EQ(news.notes, (std::vector<std::string>{"keyer: no answer from " + address}));
}

TEST(CwdaemonKeyer, AnAddressThatNamesNoHostIsRefused) {
    try {
        CwdaemonKeyer keyer("no-such-host.invalid:6789");
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no-such-host.invalid:6789"), std::string::npos);
    }
}

}  // namespace
}  // namespace logvane
