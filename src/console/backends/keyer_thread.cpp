/*
 * Runs a keyer's I/O on its own thread, with a command queue going in and a news record coming
 * out, both guarded by one mutex. push queues a command and raises one eventfd, which the
 * subclass's run sees through waitFor; ended and note change the news and raise the other, after
 * which the program collects it with takeNews. startThread comes first, and stopThread has to end
 * run before the subclass is destroyed.
 */
#include "console/backends/keyer_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace logvane {
namespace {

void drain(int fd) {
    std::uint64_t count = 0;
    while (::read(fd, &count, sizeof count) > 0) {
    }
}

void signal(int fd) {
    std::uint64_t one = 1;
    // A full counter makes this write fail, but the descriptor is then readable anyway, so the
    // result does not matter.
    [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
}

}  // namespace

ThreadedKeyer::ThreadedKeyer() {
    commandFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    newsFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (commandFd_ < 0 || newsFd_ < 0)
        throw std::runtime_error(std::string("keyer: cannot make an event descriptor: ") +
                                 std::strerror(errno));
}

ThreadedKeyer::~ThreadedKeyer() {
    stopThread();
    ::close(commandFd_);
    ::close(newsFd_);
}

void ThreadedKeyer::startThread() {
    thread_ = std::thread([this] { run(); });
}

void ThreadedKeyer::stopThread() {
    if (!thread_.joinable()) return;
    // Stop queues behind earlier commands, so run is handed those first.
    push({Command::Stop, {}, 0});
    thread_.join();
}

std::int64_t ThreadedKeyer::nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void ThreadedKeyer::push(Command command) {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock that queues the command, so ended cannot see one without the other.
        if (command.kind == Command::Send) news_.sending = true;
        if (command.kind == Command::Abort) news_.sending = false;
        commands_.push_back(std::move(command));
    }
    signal(commandFd_);
}

std::optional<std::string> ThreadedKeyer::send(const Transmission& message) {
    if (std::optional<std::string> reason = refusal(message)) return reason;
    push({Command::Send, message, 0});
    return std::nullopt;
}

void ThreadedKeyer::abort() { push({Command::Abort, {}, 0}); }

void ThreadedKeyer::setSpeed(int wpm) { push({Command::Speed, {}, wpm}); }

KeyerNews ThreadedKeyer::takeNews() {
    // Drained before the copy: news that arrives in between raises the descriptor again, whereas
    // draining last could swallow its signal.
    drain(newsFd_);
    std::lock_guard lock(mutex_);
    KeyerNews news = news_;
    news_.notes.clear();
    return news;
}

ThreadedKeyer::Wake ThreadedKeyer::waitFor(std::chrono::milliseconds timeout, int fd) {
    const std::int64_t timeoutMs = timeout.count();
    const std::int64_t end = nowMs() + timeoutMs;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (!commands_.empty()) {
                Wake wake{std::move(commands_.front()), false};
                commands_.pop_front();
                return wake;
            }
        }
        int left = -1;
        if (timeoutMs >= 0) {
            // Counted afresh on every round: a 500 ms wait woken after 200 ms polls for 300 more.
            std::int64_t remaining = end - nowMs();
            if (remaining <= 0) return {};
            left = static_cast<int>(remaining);
        }
        pollfd fds[2] = {{commandFd_, POLLIN, 0}, {fd, POLLIN, 0}};
        int n = ::poll(fds, fd >= 0 ? 2 : 1, left);
        if (n < 0 && errno != EINTR) return {};
        if (n > 0 && (fds[0].revents & POLLIN)) drain(commandFd_);
        // A hang-up or error counts as readable too; a command queued meanwhile goes first on the
        // next round.
        if (n > 0 && fd >= 0 && fds[1].revents != 0) {
            std::lock_guard lock(mutex_);
            if (commands_.empty()) return {std::nullopt, true};
        }
    }
}

bool ThreadedKeyer::commandWaiting() {
    std::lock_guard lock(mutex_);
    return !commands_.empty();
}

void ThreadedKeyer::ended() {
    {
        std::lock_guard lock(mutex_);
        bool another = false;
        for (const Command& c : commands_) another = another || c.kind == Command::Send;
        // After an abort with no newer message, sending is already false and nothing is announced.
        if (!news_.sending || another) return;
        news_.sending = false;
    }
    wakeProgram();
}

void ThreadedKeyer::note(std::string text) {
    {
        std::lock_guard lock(mutex_);
        news_.notes.push_back(std::move(text));
    }
    wakeProgram();
}

void ThreadedKeyer::wakeProgram() { signal(newsFd_); }

}  // namespace logvane
