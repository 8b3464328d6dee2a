/*
 * Runs hamlib's rigctld as a child process, changes its state through separate rigctl runs, and
 * can put a relay in front of it. The relay has a thread of its own that serves one client at a
 * time, opens a new connection to rigctld for each, and passes bytes both ways while it looks for
 * frequency queries. The test and that thread share the substitute answer under a mutex, and an
 * atomic flag checked between short polls ends the thread.
 */
#include "support/rigctld.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/loopback_daemon.h"

namespace logvane::testing {
namespace {

// Runs a program quietly and returns its exit status (-1 when it could not run).
int runQuietly(const char* const argv[]) {
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::execvp(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    // A failed exec makes the child exit with 127, so a missing program gives 127 here, while
    // death by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool Rigctld::available() {
    return std::system("command -v rigctld >/dev/null 2>&1 && command -v rigctl >/dev/null 2>&1") ==
           0;
}

Rigctld::Rigctld() : port_(freeLoopbackPort()) { start(); }

Rigctld::~Rigctld() { stop(); }

void Rigctld::start() {
    if (pid_ > 0) return;
    const std::string port = std::to_string(port_);
    // Built before the fork, like the port text, so that the child does not have to allocate
    // memory.
    std::vector<char*> environment = daemonEnvironment();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::close_range(3, ~0U, 0);  // nothing of the test's (a lock, a pty) lives on in the daemon
        // -P RIG lets the dummy take PTT.
        const char* argv[] = {"rigctld", "-m",        "1",  "-P",         "RIG",
                              "-T",      "127.0.0.1", "-t", port.c_str(), nullptr};
        ::execvpe("rigctld", const_cast<char* const*>(argv), environment.data());
        ::_exit(127);
    }
    // 200 tries of 20 ms allow about 4 seconds.
    awaitLoopbackDaemon(pid_, port_, 200, "rigctld");
}

void Rigctld::stop() { stopDaemon(pid_, 100); }

bool Rigctld::command(const std::string& words) const {
    std::string a = address();
    // Model 2 is hamlib's client for a running rigctld, reached at the address after -r.
    std::vector<std::string> parts = {"rigctl", "-m", "2", "-r", a};
    std::size_t start = 0;
    while (start < words.size()) {
        std::size_t end = words.find(' ', start);
        if (end == std::string::npos) end = words.size();
        // Skips the empty pieces between repeated spaces: "F  7025000" still gives just "F" and
        // "7025000".
        if (end > start) parts.push_back(words.substr(start, end - start));
        start = end + 1;
    }
    // The pointers refer to strings owned by parts, which must not grow after this.
    std::vector<const char*> argv;
    for (const std::string& p : parts) argv.push_back(p.c_str());
    argv.push_back(nullptr);
    return runQuietly(argv.data()) == 0;
}

RigctldRelay::RigctldRelay(int rigctldPort) : rigctldPort_(rigctldPort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port is left at 0, so bind takes a free one and getsockname reads back which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no loopback port for the rigctld relay");
    port_ = ntohs(address.sin_port);
    // Started last, because serve() uses the listener at once.
    thread_ = std::thread([this] { serve(); });
}

RigctldRelay::~RigctldRelay() {
    // The flag must be set before the join, or the thread would not end. The listener is closed
    // only after the join, since the thread polls it until then.
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

void RigctldRelay::answerFrequencyWith(std::string text) {
    std::lock_guard lock(mutex_);
    frequencyAnswer_ = std::move(text);
}

void RigctldRelay::serve() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        // The 20 ms limit lets the loop notice stop_ even when no client ever connects.
        if (::poll(&p, 1, 20) <= 0) continue;
        int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        relay(client);  // the radio back end keeps one connection at a time
        ::close(client);
    }
}

void RigctldRelay::relay(int client) {
    int radio = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(rigctldPort_));
    // With rigctld stopped the client is simply dropped: serve() closes it and waits for the next
    // one.
    if (::connect(radio, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(radio);
        return;
    }
    // MSG_NOSIGNAL turns a vanished peer into a failed send; SIGPIPE would by default end the
    // whole test process. A partial send counts as a failure too.
    auto sendAll = [](int fd, const std::string& bytes) {
        return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    };
    std::string line;  // the client's command being read
    char buffer[4096];
    while (!stop_) {
        pollfd fds[2] = {{client, POLLIN, 0}, {radio, POLLIN, 0}};
        if (::poll(fds, 2, 20) <= 0) continue;
        if (fds[1].revents) {
            ssize_t n = ::recv(radio, buffer, sizeof buffer, 0);
            // n is tested before the string is built, as a negative n would turn into a huge
            // length.
            if (n <= 0 || !sendAll(client, std::string(buffer, static_cast<std::size_t>(n)))) break;
        }
        if (fds[0].revents) {
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            // Commands may arrive split or joined: after "f\nF 70" the "f" is handled and "F 70"
            // stays in line until its newline comes.
            line.append(buffer, static_cast<std::size_t>(n));
            // Whole commands only: the frequency reading is answered here, the rest passed on.
            for (std::size_t end; (end = line.find('\n')) != std::string::npos;) {
                std::string command = line.substr(0, end + 1);
                line.erase(0, end + 1);
                std::string answer;
                {
                    // Held only for the copy, so a slow send does not block answerFrequencyWith().
                    std::lock_guard lock(mutex_);
                    answer = frequencyAnswer_;
                }
                // Case matters: "f" reads the frequency, while "F 7025000" sets it and goes to the
                // radio.
                const bool reading = command == "f\n" || command.rfind("f ", 0) == 0;
                // A substituted reading never reaches the radio, which would otherwise send a
                // second answer to the same command.
                if (!sendAll(reading && !answer.empty() ? client : radio,
                             reading && !answer.empty() ? answer + "\n" : command)) {
                    ::close(radio);
                    return;
                }
            }
        }
    }
    ::close(radio);
}

}  // namespace logvane::testing
