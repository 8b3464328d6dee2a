#include "pty_program.h"

#include <fcntl.h>
#include <glob.h>
#include <poll.h>
#include <pty.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace logvane {

std::string fakeTimeLibrary() {
    glob_t found{};
    std::string path;
    if (glob("/usr/lib/*/faketime/libfaketimeMT.so.1", 0, nullptr, &found) == 0 &&
        found.gl_pathc > 0)
        path = found.gl_pathv[0];
    globfree(&found);
    if (path.empty())
        throw std::runtime_error("libfaketime is not installed (Debian package faketime)");
    return path;
}

namespace {

// The clock library keeps a semaphore and a shared memory segment named after the process and
// removes them at a normal end; a program killed keeps them, and a later process given the same
// pid would take them over, perhaps with the semaphore still held, and hang at its start.
void removeClockState(pid_t pid) {
    const std::string id = std::to_string(pid);
    sem_unlink(("/faketime_sem_" + id).c_str());
    shm_unlink(("/faketime_shm_" + id).c_str());
}

}  // namespace

std::string fixedClockNow() {
    // Restarts of the program (after a kill) go on from where the last one was, as a machine's
    // clock would, instead of starting at the fixed instant again.
    static const auto firstStart = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::steady_clock::now() - firstStart);
    std::tm tm{};
    strptime(kFixedClock, "%Y-%m-%d %H:%M:%S", &tm);
    const std::time_t at = timegm(&tm) + static_cast<std::time_t>(elapsed.count());
    gmtime_r(&at, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

PtyProgram::PtyProgram(const std::vector<std::string>& argv, const std::string& cwd, int rows,
                       int cols, const std::vector<std::string>& env)
    : screen_(rows, cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    // Everything the child needs is built before the fork: only async-signal-safe calls follow.
    std::vector<std::string> environment = {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "LANG=C.UTF-8",
                                            "HOME=" + cwd};
    if (const char* path = getenv("PATH")) environment.push_back(std::string("PATH=") + path);
    // The sanitizer build's settings (the leak suppressions) reach the program too.
    for (const std::string name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = getenv(name.c_str())) environment.push_back(name + "=" + value);
    // The program runs on a fixed clock that then ticks on, so no figure depends on the hour
    // or the date of the run: 20:15 local on the contest's first day, in UTC unless the caller
    // gives a TZ.
    // The monotonic clock stays the kernel's: waits on it (the radio's poll) are not faked.
    environment.push_back("LD_PRELOAD=" + fakeTimeLibrary());
    environment.push_back("FAKETIME=@" + fixedClockNow());
    environment.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
    environment.push_back("TZ=UTC");
    // The caller's entries replace those of the same name.
    for (const std::string& entry : env) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(environment, [&](const std::string& e) { return e.starts_with(name); });
        environment.push_back(entry);
    }
    // The sanitizer runtime would refuse to start behind the preloaded clock library.
    auto asan = std::find_if(environment.begin(), environment.end(),
                             [](const std::string& e) { return e.starts_with("ASAN_OPTIONS="); });
    if (asan == environment.end())
        environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    else
        *asan += ":verify_asan_link_order=0";
    // The child changes folder before it starts the program, so a relative path is made whole.
    std::vector<std::string> words = argv;
    if (!words.empty()) words[0] = std::filesystem::absolute(words[0]).string();
    std::vector<char*> args, envp;
    for (const std::string& a : words) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
    if (pid_ == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(126);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyProgram::~PtyProgram() {
    if (!exited_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        removeClockState(pid_);
    }
    if (master_ >= 0) close(master_);
}

void PtyProgram::type(const std::string& keys) {
    std::size_t done = 0;
    while (done < keys.size()) {
        ssize_t n = write(master_, keys.data() + done, keys.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pump(Millis(10));
        } else {
            return;  // the program is gone; what it got is what counts
        }
    }
}

bool PtyProgram::pump(Millis wait) {
    if (master_ < 0) return false;
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(wait.count())) <= 0) return true;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            bytes_ += static_cast<std::size_t>(n);
            screen_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
            continue;
        }
        if (n < 0 && errno == EAGAIN) return true;
        return false;  // EIO: every slave end is closed
    }
}

bool PtyProgram::waitFor(const std::function<bool()>& done, Millis timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        const auto left =
            std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        if (!pump(std::min(left, Millis(20)))) return done();
    }
}

bool PtyProgram::waitForRow(int row, const std::string& text, Millis timeout) {
    return waitFor([&] { return screen_.row(row).find(text) != std::string::npos; }, timeout);
}

void PtyProgram::signal(int number) {
    if (!exited_) ::kill(pid_, number);
}

std::optional<int> PtyProgram::waitExit(Millis timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!exited_) {
        pid_t r = waitpid(pid_, &status_, WNOHANG);
        if (r == pid_) {
            exited_ = true;
            removeClockState(pid_);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        if (!pump(Millis(10))) std::this_thread::sleep_for(Millis(2));
    }
    pump(Millis(0));
    return status_;
}

void PtyProgram::resize(int rows, int cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &size);
    screen_.resize(rows, cols);
}

termios PtyProgram::settings() const {
    termios t{};
    tcgetattr(master_, &t);
    return t;
}

void PtyProgram::hangUp() {
    if (master_ >= 0) close(master_);
    master_ = -1;
}

int shellStatus(int waitStatus) {
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return WEXITSTATUS(waitStatus);
}

}  // namespace logvane
