#include "console/backends/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace logvane::terminal_signals {
namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Every other signal whose default is to end the process (the real-time ones are added at run
// time).
constexpr int kFatalSignals[] = {SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1,
                                 SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGSTKFLT, SIGXCPU, SIGXFSZ,
                                 SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

// Set by the handler; the self-pipe wakes a poll that started before the signal.
volatile std::sig_atomic_t gSignal = 0;
int gWakePipe[2] = {-1, -1};

// What the fatal handler needs, prepared while the terminal is taken, so that it makes only
// async-signal-safe calls.
volatile std::sig_atomic_t gTerminalTaken = 0;
int gTerminalFd = -1;
termios gSavedSettings{};
char gResetSequence[256];
std::size_t gResetLength = 0;

// The handlers that were in place before install.
bool gInstalled = false;
struct sigaction gEndingPrevious[std::size(kEndingSignals)] = {};
std::vector<std::pair<int, struct sigaction>> gFatalPrevious;

extern "C" void onEndingSignal(int signal) {
    if (gSignal == 0) gSignal = signal;
    int saved = errno;
    if (gWakePipe[1] >= 0) {
        [[maybe_unused]] ssize_t n = ::write(gWakePipe[1], "x", 1);
    }
    errno = saved;
}

extern "C" void onFatalSignal(int signal) {
    if (gTerminalTaken) {
        gTerminalTaken = 0;
        ::tcsetattr(gTerminalFd, TCSANOW, &gSavedSettings);
        [[maybe_unused]] ssize_t n = ::write(gTerminalFd, gResetSequence, gResetLength);
    }
    // The handler was reset to the default on entry, and the signal is not blocked in it.
    ::raise(signal);
}

}  // namespace

bool openWakePipe() {
    if (::pipe(gWakePipe) != 0) return false;
    for (int fd : gWakePipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return true;
}

int wakeDescriptor() { return gWakePipe[0]; }

void drainWake() {
    char drain[16];
    while (::read(gWakePipe[0], drain, sizeof drain) > 0) {
    }
}

void install(int terminalFd, const termios& saved, std::string_view reset) {
    gTerminalFd = terminalFd;
    gSavedSettings = saved;
    gResetLength = std::min(reset.size(), sizeof gResetSequence);
    std::memcpy(gResetSequence, reset.data(), gResetLength);

    gSignal = 0;
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    // Restarted calls keep file writes whole; poll is interrupted by any signal regardless.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
        sigaction(kEndingSignals[i], &action, &gEndingPrevious[i]);

    struct sigaction fatal {};
    fatal.sa_handler = onFatalSignal;
    sigemptyset(&fatal.sa_mask);
    fatal.sa_flags = SA_RESETHAND | SA_NODEFER;
    std::vector<int> fatalSignals(std::begin(kFatalSignals), std::end(kFatalSignals));
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) fatalSignals.push_back(number);
    for (int number : fatalSignals) {
        struct sigaction previous {};
        if (sigaction(number, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL ||
            (previous.sa_flags & SA_SIGINFO) != 0)
            continue;
        if (sigaction(number, &fatal, nullptr) == 0) gFatalPrevious.emplace_back(number, previous);
    }
    gInstalled = true;
    gTerminalTaken = 1;
}

void terminalReleased() { gTerminalTaken = 0; }

void uninstall() {
    gTerminalTaken = 0;
    if (gInstalled) {
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
            sigaction(kEndingSignals[i], &gEndingPrevious[i], nullptr);
        for (const auto& [number, previous] : gFatalPrevious) sigaction(number, &previous, nullptr);
        gFatalPrevious.clear();
        gInstalled = false;
    }
    gTerminalFd = -1;
    for (int& fd : gWakePipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

int pending() { return gSignal; }

void clearPending() { gSignal = 0; }

}  // namespace logvane::terminal_signals
