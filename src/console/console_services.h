#pragma once
// The one interface to screen, keyboard, events, tones, clock and printer. Everything draws
// into the screen model; the terminal is brought up to date at each poll and wait.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/events.h"
#include "console/platform.h"
#include "console/screen_model.h"

namespace logvane {

class ConsoleServices {
  public:
    ConsoleServices(Terminal& terminal, Clock& clock, Speaker& speaker, Printer& printer);

    // Screen. Rows 1..25 (the main screen) and, on a taller terminal, the rows below it up to
    // screenRows(); columns 1..80. Positions outside are clamped to the screen.
    void locate(int row, int column);
    void locateRow(int row) { locate(row, screen_.cursorColumn); }
    void locateColumn(int column) { locate(screen_.cursorRow, column); }
    void setColor(int foreground, int background = 0);
    void clearScreen();
    // Writes code-page-437 bytes at the cursor in the current colour. Writing past column 80
    // continues on the next row; the last cell of row 25 (and of the last row) never scrolls
    // the screen or runs on below it.
    void write(std::string_view text);
    // write, then column 1 of the next row (row 25 stays row 25).
    void writeLine(std::string_view text = {});
    int cursorRow() const { return screen_.cursorRow; }
    int cursorColumn() const { return screen_.cursorColumn; }
    int foreground() const { return screen_.foreground; }
    const ScreenModel& screen() const { return screen_; }
    // Rows of the screen: 25, or the terminal's when it has more. Follows the terminal at
    // every step boundary.
    int screenRows() const { return screen_.rows(); }
    // Rows the terminal itself has, which may be fewer than 25 (at 80 x 24 the main screen
    // moves its legend up a row). Follows the terminal at every step boundary.
    int terminalRows() const { return terminalRows_; }

    // Keyboard. pollKey delivers pending events, then returns a typed key or nothing; with no
    // key it sleeps in the terminal until a key, the next timer deadline, a signal or a wake
    // descriptor, with no other limit, and then returns what came (possibly nothing).
    std::optional<Key> pollKey();
    // Blocks for one key without delivering events; delivers what became pending once the key
    // has arrived, then returns it (a re-enter event thrown there loses the key).
    Key waitKey();
    // A timed wait; a step boundary throughout.
    void wait(std::chrono::milliseconds duration);
    // Delivers pending events (and a due timer) that may run now.
    void stepBoundary();

    // Sound.
    void beep();
    // What a tone tells the operator: a refusal or an error (the default), or a notice (the
    // flash message, a question), which a muted run leaves silent.
    enum class ToneKind { refusal, notice };
    void playTones(std::string_view tones, ToneKind kind = ToneKind::refusal);

    // Time.
    double secondsSinceMidnight();
    std::string timeText();  // "HH:MM:SS", local
    std::string dateText();  // "MM-DD-YYYY", local
    LocalDateTime localNow() { return clock_.localNow(); }
    std::int64_t monotonicMs() { return clock_.monotonicMs(); }
    std::optional<int> utcOffsetMinutes() { return clock_.utcOffsetMinutes(); }

    // Printer.
    std::optional<IoError> printLine(std::string_view text) { return printer_.printLine(text); }
    Printer& printer() { return printer_; }

    // Events.
    void onKey(Event key, std::function<void()> handler, bool exclusive = false);
    void enableKey(Event key) { events_.enable(key); }
    void disableKey(Event key) { events_.disable(key); }
    // When the periodic timer runs: a period after it is enabled and every period after that,
    // or whenever the local clock reaches a whole number of periods since midnight (a
    // 60-second timer at the start of every minute), so that a clock it draws never lags the
    // clock it reads.
    enum class TimerPhase { fromEnable, wallClock };
    void onTimer(std::chrono::seconds period, std::function<void()> handler,
                 TimerPhase phase = TimerPhase::fromEnable);
    void enableTimer();
    void disableTimer() { events_.disable(Event::Timer); }
    // Switches an event key, or the timer, on or off.
    void switchEvent(Event event, bool on);
    EventDispatcher& events() { return events_; }
    // A source of outside news (a radio, a keyer) looked at on every step boundary, before the
    // pending events are delivered; it runs on the program's thread and must not block.
    void addStepSource(std::function<void()> source) { stepSources_.push_back(std::move(source)); }
    // Keys that act wherever they are typed (the message keys, Esc while a message is sent):
    // every key read from the terminal is offered to the filter first, and a key it takes
    // (returns true for) goes no further. It runs on the program's thread and must not block.
    void setKeyFilter(std::function<bool(Key)> filter) { keyFilter_ = std::move(filter); }
    // Ctrl-C. While `ends` holds (before the main screen), it ends the program at once
    // (ProgramExit with status 130, as for SIGINT); otherwise it is read as F10.
    void setCtrlCEndsProgram(bool ends) { ctrlCEnds_ = ends; }
    // Makes the terminal's key wait end when `fd` is readable (see Terminal).
    void watchWakeDescriptor(int fd) { terminal_.watchWakeDescriptor(fd); }

    // Brings the terminal up to date now.
    void present();
    // Runs `task` once, right after the screen is next brought up to date and before the next
    // key is handed out or the next wait begins, so that work the operator need not wait for
    // (a write that can follow what the screen shows) comes after the update. Tasks given
    // before one has run run in the order given.
    void afterNextUpdate(std::function<void()> task);
    // True when the next write will bring the terminal up to date (long operations use it to
    // skip progress texts that nobody would see).
    bool presentDue();

    // Takes the keys typed so far and not yet read; restoreTypeAhead puts them back in front
    // of whatever has been typed since.
    std::deque<Key> takeTypeAhead();
    void restoreTypeAhead(std::deque<Key> earlier);
    // Moves the keys the terminal already holds into the type-ahead without waiting, so that a
    // message can tell them from the keys typed after it appeared.
    void takeWaitingKeys();

  private:
    // Reads one key from the terminal: an enabled event key becomes pending, any other key
    // joins the type-ahead. Returns false when the time ran out.
    bool pumpTerminal(int timeoutMs);
    // Until the timer is due; -1 (no limit) while it is off.
    int msUntilTimer();
    // The timer's next deadline from now, in the monotonic clock's milliseconds.
    std::int64_t nextTimerDueMs();
    void syncRows();
    int lastRowOfRegion() const;
    void runStepSources();
    void presentSoon();
    // Presents and runs the task given to afterNextUpdate, if there is one.
    void runAfterUpdate();

    Terminal& terminal_;
    Clock& clock_;
    Speaker& speaker_;
    Printer& printer_;
    ScreenModel screen_;
    EventDispatcher events_;
    std::deque<Key> typeAhead_;
    std::vector<std::function<void()>> stepSources_;
    std::function<bool(Key)> keyFilter_;
    std::function<void()> afterUpdate_;
    bool wrapPending_ = false;
    bool ctrlCEnds_ = false;
    int terminalRows_ = kScreenRows;
    std::int64_t timerPeriodMs_ = 60000;
    TimerPhase timerPhase_ = TimerPhase::fromEnable;
    std::int64_t timerDueMs_ = 0;
    std::int64_t lastPresentMs_ = 0;
};

// Saves the cursor; puts it back, with colour 7 on 0, when the scope ends.
class CursorGuard {
  public:
    explicit CursorGuard(ConsoleServices& console)
        : console_(console), row_(console.cursorRow()), column_(console.cursorColumn()) {}
    ~CursorGuard() {
        console_.locate(row_, column_);
        console_.setColor(7, 0);
    }
    CursorGuard(const CursorGuard&) = delete;
    CursorGuard& operator=(const CursorGuard&) = delete;

  private:
    ConsoleServices& console_;
    int row_;
    int column_;
};

// Saves the cursor and the colours and puts all three back when the scope ends: for drawing
// that news causes in the middle of any field, whatever its colour.
class DrawGuard {
  public:
    explicit DrawGuard(ConsoleServices& console)
        : console_(console),
          row_(console.cursorRow()),
          column_(console.cursorColumn()),
          foreground_(console.foreground()),
          background_(console.screen().background) {}
    ~DrawGuard() {
        console_.locate(row_, column_);
        console_.setColor(foreground_, background_);
    }
    DrawGuard(const DrawGuard&) = delete;
    DrawGuard& operator=(const DrawGuard&) = delete;

  private:
    ConsoleServices& console_;
    int row_, column_, foreground_, background_;
};

// For a handler's own question: keys typed before it appeared belong to the interrupted work,
// so the question reads only what is typed after, and the earlier keys wait for the work.
class TypeAheadAside {
  public:
    explicit TypeAheadAside(ConsoleServices& console)
        : console_(console), earlier_(console.takeTypeAhead()) {}
    ~TypeAheadAside() { console_.restoreTypeAhead(std::move(earlier_)); }
    TypeAheadAside(const TypeAheadAside&) = delete;
    TypeAheadAside& operator=(const TypeAheadAside&) = delete;

  private:
    ConsoleServices& console_;
    std::deque<Key> earlier_;
};

// Switches an event (a key or the timer) on or off for the scope, and gives it back the state
// it had before however the scope ends.
class EventSwitch {
  public:
    EventSwitch(ConsoleServices& console, Event event, bool on)
        : console_(console), event_(event), was_(console.events().enabled(event)) {
        console_.switchEvent(event_, on);
    }
    ~EventSwitch() {
        if (restore_) console_.switchEvent(event_, was_);
    }
    // The event stays as it is now when the scope ends.
    void keep() { restore_ = false; }
    EventSwitch(const EventSwitch&) = delete;
    EventSwitch& operator=(const EventSwitch&) = delete;

  private:
    ConsoleServices& console_;
    Event event_;
    bool was_;
    bool restore_ = true;
};

// Holds an event for the scope: it stays pending and is delivered after release.
class EventHold {
  public:
    EventHold(ConsoleServices& console, Event event) : events_(console.events()), event_(event) {
        events_.hold(event_);
    }
    ~EventHold() { events_.release(event_); }
    EventHold(const EventHold&) = delete;
    EventHold& operator=(const EventHold&) = delete;

  private:
    EventDispatcher& events_;
    Event event_;
};

}  // namespace logvane
