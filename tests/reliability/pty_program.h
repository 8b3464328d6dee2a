#pragma once
// The real program under a pseudo-terminal: start it, type keys, read its screen through
// VtScreen, resize, signal, and see the terminal settings it leaves behind.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vt_screen.h"

namespace logvane {

using Millis = std::chrono::milliseconds;

// The local time the first program's clock starts from, through libfaketime; the clock of a
// program started later starts as much later as the real time since.
inline constexpr const char* kFixedClock = "2026-11-07 20:15:00";
// kFixedClock plus the time since the first program of this process started, as libfaketime
// takes it after "@".
std::string fixedClockNow();
// The path of libfaketime's library for threaded programs; throws std::runtime_error when absent.
std::string fakeTimeLibrary();

class PtyProgram {
  public:
    // Starts `argv` (argv[0] a path) in folder `cwd` on a rows x cols pty with TERM=xterm-256color,
    // a UTF-8 locale and a clock that starts at fixedClockNow() in UTC; `env` adds NAME=VALUE
    // entries or replaces those (FAKETIME, TZ, ...). Throws std::runtime_error on failure.
    PtyProgram(const std::vector<std::string>& argv, const std::string& cwd, int rows = 25,
               int cols = 80, const std::vector<std::string>& env = {});
    // Kills a program still running and closes the pty.
    ~PtyProgram();
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    pid_t pid() const { return pid_; }
    const VtScreen& screen() const { return screen_; }
    // Bytes the program wrote to the terminal since it started.
    std::size_t bytesWritten() const { return bytes_; }

    // Types the bytes as the keyboard would.
    void type(const std::string& keys);
    // Reads what the program wrote for at most `wait`; false once the program has closed the pty.
    bool pump(Millis wait);
    // Pumps until `done` holds or `timeout` passes; true when it held.
    bool waitFor(const std::function<bool()>& done, Millis timeout);
    // Waits until row `row` contains `text`.
    bool waitForRow(int row, const std::string& text, Millis timeout);
    // Sends a signal to the program.
    void signal(int number);
    // Reaps the program, reading its output meanwhile; its wait status, or none after `timeout`.
    std::optional<int> waitExit(Millis timeout);
    // Resizes the pty (the kernel tells the program with SIGWINCH) and the screen model.
    void resize(int rows, int cols);
    // The pty's current settings, as the program left or set them.
    termios settings() const;
    // Closes our end, as a terminal window closing does: the program gets SIGHUP.
    void hangUp();

  private:
    int master_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
    std::size_t bytes_ = 0;
    VtScreen screen_;
};

// The ending signal or exit code of a wait status, as a shell prints it (128 + signal).
int shellStatus(int waitStatus);

}  // namespace logvane
