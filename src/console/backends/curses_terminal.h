#pragma once
// The real terminal, through ncurses (wide-character build): shows the screen model and reads
// the keyboard in the PC's two key forms.

#include <memory>
#include <optional>

#include "console/platform.h"

namespace logvane {

// Thrown by readKey once SIGTERM, SIGHUP or SIGINT has arrived, or when the terminal hung up
// (signal SIGHUP): the program is to restore the terminal and end with 128 + signal.
struct TerminalClosed {
    int signal = 0;
};

class CursesTerminal : public Terminal {
  public:
    // Takes over the terminal on standard input and output (raw, no echo, keypad, quick Esc)
    // and catches the ending signals. Throws std::runtime_error when there is no usable
    // terminal. Only one may exist at a time.
    CursesTerminal();
    // Restores the terminal.
    ~CursesTerminal() override;
    CursesTerminal(const CursesTerminal&) = delete;
    CursesTerminal& operator=(const CursesTerminal&) = delete;

    // Copies the model and refreshes; a terminal below 80 x 24 shows a notice instead until it
    // is big enough (at 80 x 24 the model's rows 1 to 24 are shown).
    void present(const ScreenModel& screen) override;
    // Sleeps in poll until a key, the timeout or an ending signal (throws TerminalClosed).
    // A resize repaints from the last model and goes on waiting, or returns nullopt when the
    // terminal gained or lost rows below the main screen or went between 24 and 25 rows. While
    // the too-small notice is shown, keys are discarded with the bell.
    std::optional<Key> readKey(std::chrono::milliseconds timeout) override;
    void bell() override;
    void flash() override;
    int rows() override;
    void watchWakeDescriptor(int fd) override;

    // Gives the terminal back as it was; safe to call more than once.
    void restore();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace logvane
