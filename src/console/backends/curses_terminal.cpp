#include "console/backends/curses_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/backends/cp437.h"
#include "console/backends/terminal_signals.h"

// ncurses defines macros (timeout, erase, clear, ...) that clash with ordinary names, so it
// comes last and is used only below.
#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

namespace logvane {
namespace {

// Esc alone must reach the program at once; escape sequences from a local terminal arrive
// well within this.
constexpr int kEscDelayMs = 25;

// 80 x 24 is most terminals' default: the main screen then leaves out its bar of blocks.
constexpr int kSmallestRows = kScreenRows - 1;

// The terminal's own descriptor, apart from standard output, which an update borrows.
int gTerminalFd = -1;

void appendCapability(std::string& sequence, const char* name) {
    const char* text = tigetstr(name);
    if (text == nullptr || text == reinterpret_cast<const char*>(-1)) return;
    sequence += text;
}

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// PC colour numbers run blue, green, cyan, red...; curses ones red, green, yellow, blue...
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

std::optional<Key> keyFromCurses(int status, wint_t ch) {
    if (status == KEY_CODE_YES) {
        if (ch >= KEY_F(1) && ch <= KEY_F(10)) return Key::extended(scan::F1 + (ch - KEY_F(1)));
        // Terminals report Shift-F1..Shift-F12 as F13..F24.
        if (ch >= KEY_F(13) && ch <= KEY_F(22))
            return Key::extended(scan::ShiftF1 + (ch - KEY_F(13)));
        switch (ch) {
            case KEY_F(11):
                return Key::extended(scan::F11);
            case KEY_F(12):
                return Key::extended(scan::F12);
            case KEY_F(23):
                return Key::extended(scan::ShiftF11);
            case KEY_F(24):
                return Key::extended(scan::ShiftF12);
            case KEY_UP:
                return Key::extended(scan::Up);
            case KEY_DOWN:
                return Key::extended(scan::Down);
            case KEY_LEFT:
                return Key::extended(scan::Left);
            case KEY_RIGHT:
                return Key::extended(scan::Right);
            case KEY_HOME:
            case KEY_A1:
                return Key::extended(scan::Home);
            case KEY_END:
            case KEY_C1:
                return Key::extended(scan::End);
            case KEY_PPAGE:
            case KEY_A3:
                return Key::extended(scan::PageUp);
            case KEY_NPAGE:
            case KEY_C3:
                return Key::extended(scan::PageDown);
            case KEY_IC:
                return Key::extended(scan::Insert);
            case KEY_DC:
                return Key::character(keycode::Delete);
            case KEY_BACKSPACE:
                return Key::character(keycode::Backspace);
            case KEY_ENTER:
                return Key::character(keycode::Enter);
            default:
                return std::nullopt;  // keys the PC keyboard has no code for
        }
    }
    switch (ch) {
        case 0:
            return std::nullopt;
        case 8:
        case 127:
            return Key::character(keycode::Backspace);
        case 10:
        case 13:
            return Key::character(keycode::Enter);
        default:
            break;
    }
    if (ch < 127) return Key::character(static_cast<int>(ch));
    // Beyond ASCII: the code-page-437 byte that shows the character, so that it echoes as typed;
    // a character the code page lacks still arrives as one key, never as its UTF-8 bytes.
    std::optional<std::uint8_t> byte = unicodeToCp437(static_cast<char32_t>(ch));
    return Key::character(byte && *byte > 127 ? *byte : 0xFE);
}

// The longest escape sequence read to its end; a longer run is cut there.
constexpr int kLongestSequence = 32;

// The next input within `waitMs`: OK with a character, KEY_CODE_YES with a key code, or ERR.
int nextInput(int waitMs, wint_t& ch) {
    wtimeout(stdscr, waitMs);
    return wget_wch(stdscr, &ch);
}

// Gives back an input that turned out not to belong to the sequence being read.
void giveBack(int status, wint_t ch) {
    if (status == KEY_CODE_YES)
        ungetch(static_cast<int>(ch));
    else if (status == OK)
        unget_wch(ch);
}

// Called after ncurses has returned an Esc by itself: ncurses already waited for a sequence it
// knows, so anything that follows at once is a sequence it does not know (a TERM that does not
// match the terminal). Reads it to its end (ECMA-48: CSI parameters and intermediates up to a
// final byte, SS3 and one byte, intermediates and a final, or one byte) and returns true; a
// lone Esc returns false with nothing read.
bool dropUnknownSequence() {
    wint_t ch = 0;
    int status = nextInput(0, ch);
    if (status == ERR) return false;
    if (status != OK || ch < 0x20 || ch > 0x7E) {
        giveBack(status, ch);  // Esc, then another key of its own
        return false;
    }
    if (ch != '[' && ch != 'O' && (ch < 0x20 || ch > 0x2F)) return true;  // Esc and one byte
    const bool csi = ch == '[';
    const bool ss3 = ch == 'O';
    for (int n = 0; n < kLongestSequence; ++n) {
        status = nextInput(kEscDelayMs, ch);
        if (status == ERR) return true;
        if (status != OK || ch < 0x20 || ch > 0x7E) {
            giveBack(status, ch);
            return true;
        }
        if (ss3) return true;
        // CSI: parameters and intermediates (0x20 to 0x3F) up to a final byte from 0x40;
        // otherwise intermediates (0x20 to 0x2F) up to a final byte from 0x30.
        if (ch >= (csi ? 0x40u : 0x30u)) return true;
    }
    return true;
}

}  // namespace

struct CursesTerminal::State {
    SCREEN* screen = nullptr;
    bool utf8 = false;
    bool colours = false;
    bool sixteen = false;
    short pairs[16][16] = {};
    short nextPair = 1;
    std::optional<ScreenModel> last;  // what the program last presented, for repaints
    bool noticeShown = false;
    int paintedRows = 0;  // the terminal's rows at the last paint
    // What stdscr holds since the last paint, so that only rows that changed are set again
    // (ncurses compares them all the same; setting every cell each time cost most of a key).
    std::optional<ScreenModel> painted;
    int paintedColumns = 0;
    bool restored = false;
    std::vector<int> wakeDescriptors;  // radio and keyer news
    // ncurses writes an update in several pieces; they are gathered here and sent in one write.
    int captureFd = -1;
    std::string captured;

    // Sends what the windows changed to the terminal in a single write.
    void update() {
        // ncurses takes a resize it has not yet seen during the update, asking the size of its
        // output; into the capture it would ask in vain and keep the old size. Such an update
        // goes straight to the terminal.
        winsize size{};
        if (captureFd < 0 || gTerminalFd < 0 ||
            (::ioctl(gTerminalFd, TIOCGWINSZ, &size) == 0 &&
             (size.ws_row != LINES || size.ws_col != COLS))) {
            doupdate();
            return;
        }
        ::dup2(captureFd, STDOUT_FILENO);
        doupdate();
        ::dup2(gTerminalFd, STDOUT_FILENO);
        const off_t length = ::lseek(captureFd, 0, SEEK_CUR);
        captured.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
        std::size_t got = 0;
        while (got < captured.size()) {
            const ssize_t n = ::pread(captureFd, captured.data() + got, captured.size() - got,
                                      static_cast<off_t>(got));
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        ::lseek(captureFd, 0, SEEK_SET);
        // A terminal that has gone away is noticed by the key wait, as before.
        for (std::size_t sent = 0; sent < got;) {
            const ssize_t n = ::write(STDOUT_FILENO, captured.data() + sent, got - sent);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
    }

    short pairFor(int fg, int bg) {
        // ncurses draws pair 0 as white on black too (no default colours are asked for), and
        // the attribute resets it makes after each run of cells then cost nothing.
        if (fg == 7 && bg == 0) return 0;
        short& pair = pairs[fg][bg];
        if (pair == 0 && nextPair < COLOR_PAIRS) {
            short cf = kCursesColour[fg & 7], cb = kCursesColour[bg & 7];
            if (sixteen) {
                cf = static_cast<short>(cf + (fg & 8));
                cb = static_cast<short>(cb + (bg & 8));
            }
            if (init_pair(nextPair, cf, cb) == OK) pair = nextPair++;
        }
        return pair;
    }

    // Attributes and colour pair of a cell's colours.
    void attributesFor(const Cell& cell, attr_t& attr, short& pair) {
        attr = A_NORMAL;
        pair = 0;
        int fg = cell.fg & 15, bg = cell.bg & 15;
        if (!colours) {
            if (fg >= 8) attr |= A_BOLD;
            if (bg != 0) attr |= A_REVERSE;
            return;
        }
        if (!sixteen && fg >= 8) attr |= A_BOLD;
        pair = pairFor(fg, sixteen ? bg : bg & 7);
    }

    static chtype narrowGlyphOf(std::uint8_t byte) {
        const NarrowGlyph glyph = narrowGlyph(byte);
        const auto ch = static_cast<unsigned char>(glyph.ch);
        return glyph.alternate ? NCURSES_ACS(ch) : ch;
    }

    void paint(const ScreenModel& model) {
        int height = 0, width = 0;
        getmaxyx(stdscr, height, width);
        const int rowsBefore = paintedRows;
        paintedRows = height;
        if (height < kSmallestRows || width < kScreenColumns) {
            std::string notice = "Logvane needs a terminal of at least 80 x 24; this one is " +
                                 std::to_string(width) + " x " + std::to_string(height);
            werase(stdscr);
            // Wraps at the right edge when the terminal is narrower than the notice.
            mvwaddstr(stdscr, 0, 0, notice.c_str());
            wmove(stdscr, 0, 0);
            noticeShown = true;
            painted.reset();
            wnoutrefresh(stdscr);
            update();
            return;
        }
        if (noticeShown) {
            werase(stdscr);
            noticeShown = false;
        }
        const bool whole = !painted || painted->rows() != model.rows() || paintedColumns != width ||
                           rowsBefore != height;
        for (int row = 1; row <= std::min(model.rows(), height); ++row) {
            if (!whole && sameRow(model, *painted, row)) continue;
            if (utf8) {
                cchar_t line[kScreenColumns];
                for (int column = 1; column <= kScreenColumns; ++column) {
                    const Cell& cell = model.at(row, column);
                    attr_t attr;
                    short pair;
                    attributesFor(cell, attr, pair);
                    wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode(cell.ch)), L'\0'};
                    setcchar(&line[column - 1], text, attr, pair, nullptr);
                }
                mvwadd_wchnstr(stdscr, row - 1, 0, line, kScreenColumns);
            } else {
                chtype line[kScreenColumns + 1];
                for (int column = 1; column <= kScreenColumns; ++column) {
                    const Cell& cell = model.at(row, column);
                    attr_t attr;
                    short pair;
                    attributesFor(cell, attr, pair);
                    line[column - 1] = narrowGlyphOf(cell.ch) | attr | COLOR_PAIR(pair);
                }
                line[kScreenColumns] = 0;
                mvwaddchnstr(stdscr, row - 1, 0, line, kScreenColumns);
            }
        }
        wmove(stdscr, std::min(model.cursorRow, height) - 1, model.cursorColumn - 1);
        painted = model;
        paintedColumns = width;
        wnoutrefresh(stdscr);
        update();
    }

    static bool sameRow(const ScreenModel& a, const ScreenModel& b, int row) {
        for (int column = 1; column <= kScreenColumns; ++column)
            if (!(a.at(row, column) == b.at(row, column))) return false;
        return true;
    }

    [[noreturn]] void closed(int signal) {
        terminal_signals::clearPending();
        throw TerminalClosed{signal};
    }
};

CursesTerminal::CursesTerminal() : state_(std::make_unique<State>()) {
    std::setlocale(LC_ALL, "");
    state_->utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

    if (!terminal_signals::openWakePipe())
        throw std::runtime_error(std::string("cannot create a pipe: ") + std::strerror(errno));

    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        restore();
        throw std::runtime_error("standard input and output must be a terminal");
    }
    gTerminalFd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    termios saved{};
    if (gTerminalFd < 0 || ::tcgetattr(STDIN_FILENO, &saved) != 0) {
        restore();
        throw std::runtime_error(std::string("cannot take over the terminal: ") +
                                 std::strerror(errno));
    }
    state_->captureFd = ::memfd_create("logvane-screen-update", MFD_CLOEXEC);
    state_->screen = newterm(nullptr, stdout, stdin);
    if (state_->screen == nullptr) {
        restore();
        const char* term = std::getenv("TERM");
        throw std::runtime_error(std::string("cannot use the terminal type \"") +
                                 (term ? term : "") + "\"");
    }
    set_term(state_->screen);
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(kEscDelayMs);
    // An update is never cut short by a key that arrives meanwhile: it goes out whole.
    typeahead(-1);
    if (has_colors()) {
        start_color();
        state_->colours = true;
        state_->sixteen = COLORS >= 16;
    }
    // Until a screen has been left and resumed once, ncurses sends each cursor move of an
    // update as a write of its own; leaving and resuming before anything is drawn lets every
    // update reach the capture in one piece instead of a write per move.
    endwin();
    doupdate();

    std::string reset;
    for (const char* capability : {"sgr0", "op", "cnorm", "rmkx", "rmcup"})
        appendCapability(reset, capability);
    terminal_signals::install(gTerminalFd, saved, reset + "\r\n");
}

CursesTerminal::~CursesTerminal() { restore(); }

void CursesTerminal::restore() {
    if (state_->restored) return;
    state_->restored = true;
    terminal_signals::terminalReleased();
    if (state_->screen != nullptr) {
        endwin();
        std::fflush(stdout);
        delscreen(state_->screen);
        state_->screen = nullptr;
    }
    if (state_->captureFd >= 0) ::close(state_->captureFd);
    state_->captureFd = -1;
    if (gTerminalFd >= 0) ::close(gTerminalFd);
    gTerminalFd = -1;
    terminal_signals::uninstall();
}

void CursesTerminal::present(const ScreenModel& screen) {
    if (state_->restored) return;
    state_->last = screen;
    state_->paint(screen);
}

void CursesTerminal::watchWakeDescriptor(int fd) { state_->wakeDescriptors.push_back(fd); }

int CursesTerminal::rows() {
    if (state_->restored) return kScreenRows;
    return getmaxy(stdscr);
}

void CursesTerminal::bell() {
    if (!state_->restored) beep();
}

void CursesTerminal::flash() {
    if (state_->restored) return;
    // curses' flash() rings the bell where the terminal cannot flash: a muted run stays silent.
    const char* capability = tigetstr("flash");
    if (capability != nullptr && capability != reinterpret_cast<char*>(-1)) ::flash();
}

std::optional<Key> CursesTerminal::readKey(std::chrono::milliseconds timeout) {
    if (state_->restored) throw TerminalClosed{SIGHUP};
    const std::int64_t timeoutMs = timeout.count();
    const std::int64_t deadline = timeoutMs < 0 ? 0 : nowMs() + timeoutMs;
    bool readable = false;
    for (;;) {
        if (const int signal = terminal_signals::pending(); signal != 0) state_->closed(signal);

        // ncurses may already hold input it read ahead, which poll cannot see.
        wtimeout(stdscr, 0);
        wint_t ch = 0;
        int status = wget_wch(stdscr, &ch);
        if (status != ERR) {
            readable = false;
            if (status == KEY_CODE_YES && ch == KEY_RESIZE) {
                const int rowsBefore = state_->paintedRows;
                // The resize may have cut or blanked what stdscr held.
                state_->painted.reset();
                if (state_->last) state_->paint(*state_->last);
                // Rows gained or lost: the program fits the model to them at its next step.
                if (state_->last &&
                    state_->last->rows() != std::clamp(rows(), kScreenRows, kMaxScreenRows))
                    return std::nullopt;
                // Between 24 and 25 rows the main screen moves its legend: that too is news.
                if (state_->last &&
                    (rowsBefore < kScreenRows) != (state_->paintedRows < kScreenRows))
                    return std::nullopt;
                continue;
            }
            // A sequence the terminal database does not know is no typing: dropped whole.
            if (status == OK && ch == keycode::Esc && dropUnknownSequence()) {
                beep();
                continue;
            }
            if (std::optional<Key> key = keyFromCurses(status, ch)) {
                // The operator cannot see what a key would do: it is refused, not acted on.
                if (state_->noticeShown) {
                    beep();
                    continue;
                }
                return key;
            }
            continue;
        }
        if (readable) {
            // poll said there was input, yet none came: the terminal is gone.
            int waiting = 0;
            if (ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0 || waiting == 0)
                state_->closed(SIGHUP);
        }

        int waitMs = -1;
        if (timeoutMs >= 0) {
            std::int64_t left = deadline - nowMs();
            if (left <= 0) return std::nullopt;
            waitMs = static_cast<int>(left);
        }
        std::vector<pollfd> fds = {{STDIN_FILENO, POLLIN, 0},
                                   {terminal_signals::wakeDescriptor(), POLLIN, 0}};
        for (int fd : state_->wakeDescriptors) fds.push_back({fd, POLLIN, 0});
        int n = poll(fds.data(), fds.size(), waitMs);
        if (n < 0) {
            if (errno == EINTR) continue;  // a resize or an ending signal; both are seen above
            throw std::runtime_error(std::string("cannot wait for the keyboard: ") +
                                     std::strerror(errno));
        }
        if (n == 0) return std::nullopt;
        for (std::size_t i = 2; i < fds.size(); ++i)
            if (fds[i].revents != 0) return std::nullopt;  // news for a step source
        if (fds[1].revents != 0) terminal_signals::drainWake();
        if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 &&
            (fds[0].revents & POLLIN) == 0)
            state_->closed(SIGHUP);
        readable = (fds[0].revents & POLLIN) != 0;
    }
}

}  // namespace logvane
