#include "pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace logvane {

PtyProgram::PtyProgram(const std::vector<std::string>& argv, const std::string& cwd, int rows,
                       int cols, const std::vector<std::string>& env)
    : screen_(rows, cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    // Everything the child needs is built before the fork: only async-signal-safe calls follow.
    std::vector<std::string> environment = {"LC_ALL=C.UTF-8", "LANG=C.UTF-8", "HOME=" + cwd};
    // A caller's TERM (a terminal database entry that does not match) replaces the default.
    if (std::none_of(env.begin(), env.end(),
                     [](const std::string& e) { return e.starts_with("TERM="); }))
        environment.push_back("TERM=xterm-256color");
    if (const char* path = getenv("PATH")) environment.push_back(std::string("PATH=") + path);
    // The sanitizer build's settings (the leak suppressions) reach the program too, unless the
    // caller gives its own.
    for (const std::string name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const bool given = std::any_of(env.begin(), env.end(), [&](const std::string& e) {
            return e.starts_with(name + "=");
        });
        if (const char* value = getenv(name.c_str()); value && !given)
            environment.push_back(name + "=" + value);
    }
    environment.insert(environment.end(), env.begin(), env.end());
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
