#include "console/console_services.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace logvane {
namespace {

// During long operations the terminal is refreshed at most this often.
constexpr std::int64_t kPresentIntervalMs = 50;

std::string twoDigits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v % 100);
    return buf;
}

}  // namespace

ConsoleServices::ConsoleServices(Terminal& terminal, Clock& clock, Speaker& speaker,
                                 Printer& printer)
    : terminal_(terminal), clock_(clock), speaker_(speaker), printer_(printer) {
    syncRows();
}

void ConsoleServices::syncRows() {
    terminalRows_ = terminal_.rows();
    screen_.setRows(terminalRows_);
}

int ConsoleServices::lastRowOfRegion() const {
    // Writing never runs from the main screen into the rows below it.
    return screen_.cursorRow <= kScreenRows ? kScreenRows : screen_.rows();
}

void ConsoleServices::locate(int row, int column) {
    screen_.cursorRow = std::clamp(row, 1, screen_.rows());
    screen_.cursorColumn = std::clamp(column, 1, kScreenColumns);
    wrapPending_ = false;
}

void ConsoleServices::setColor(int foreground, int background) {
    screen_.foreground = std::clamp(foreground, 0, 15);
    screen_.background = std::clamp(background, 0, 15);
}

void ConsoleServices::clearScreen() {
    screen_.clear();
    wrapPending_ = false;
}

void ConsoleServices::write(std::string_view text) {
    for (char ch : text) {
        if (wrapPending_) {
            wrapPending_ = false;
            if (screen_.cursorRow < lastRowOfRegion()) {
                ++screen_.cursorRow;
                screen_.cursorColumn = 1;
            }
        }
        Cell& cell = screen_.at(screen_.cursorRow, screen_.cursorColumn);
        cell.ch = static_cast<std::uint8_t>(ch);
        cell.fg = static_cast<std::uint8_t>(screen_.foreground);
        cell.bg = static_cast<std::uint8_t>(screen_.background);
        if (screen_.cursorColumn < kScreenColumns)
            ++screen_.cursorColumn;
        else
            wrapPending_ = true;
    }
    ++screen_.version;
    presentSoon();
}

void ConsoleServices::writeLine(std::string_view text) {
    write(text);
    wrapPending_ = false;
    if (screen_.cursorRow < lastRowOfRegion()) ++screen_.cursorRow;
    screen_.cursorColumn = 1;
}

void ConsoleServices::present() {
    lastPresentMs_ = clock_.monotonicMs();
    terminal_.present(screen_);
}

void ConsoleServices::afterNextUpdate(std::function<void()> task) {
    if (!afterUpdate_) {
        afterUpdate_ = std::move(task);
        return;
    }
    afterUpdate_ = [first = std::move(afterUpdate_), then = std::move(task)] {
        first();
        then();
    };
}

void ConsoleServices::runAfterUpdate() {
    if (!afterUpdate_) return;
    present();
    // Taken first: the task may wait for keys itself (a write that fails asks for one).
    std::function<void()> task;
    task.swap(afterUpdate_);
    task();
}

bool ConsoleServices::presentDue() {
    return clock_.monotonicMs() - lastPresentMs_ >= kPresentIntervalMs;
}

void ConsoleServices::presentSoon() {
    if (presentDue()) present();
}

int ConsoleServices::msUntilTimer() {
    // Nothing else is due at a time: keys, signals and the wake descriptors end the wait.
    if (!events_.enabled(Event::Timer)) return -1;
    std::int64_t left = timerDueMs_ - clock_.monotonicMs();
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, std::numeric_limits<int>::max()));
}

bool ConsoleServices::pumpTerminal(int timeoutMs) {
    std::optional<Key> key = terminal_.readKey(std::chrono::milliseconds(timeoutMs));
    // The screen was up to date when the wait began; what a key changes is shown at the next
    // poll in one update, not piecemeal by the writes that answer it.
    lastPresentMs_ = clock_.monotonicMs();
    if (!key) return false;
    if (*key == Key::character(keycode::CtrlC)) {
        if (ctrlCEnds_) throw ProgramExit{130};
        key = Key::extended(scan::F10);
    }
    if (keyFilter_ && keyFilter_(*key)) return true;
    std::optional<Event> event = eventForKey(*key);
    if (!event || !events_.raise(*event)) typeAhead_.push_back(*key);
    return true;
}

void ConsoleServices::runStepSources() {
    // The terminal's size is outside news too: the sources may draw in rows it gained.
    syncRows();
    for (const std::function<void()>& source : stepSources_) source();
}

void ConsoleServices::stepBoundary() {
    runStepSources();
    if (events_.enabled(Event::Timer) && clock_.monotonicMs() >= timerDueMs_) {
        if (timerPhase_ == TimerPhase::wallClock)
            timerDueMs_ = nextTimerDueMs();
        else
            timerDueMs_ = std::max(timerDueMs_ + timerPeriodMs_, clock_.monotonicMs() + 1);
        events_.raise(Event::Timer);
    }
    events_.deliver();
}

std::optional<Key> ConsoleServices::pollKey() {
    runAfterUpdate();
    stepBoundary();
    if (typeAhead_.empty()) {
        present();
        pumpTerminal(msUntilTimer());
        stepBoundary();
    }
    if (typeAhead_.empty()) return std::nullopt;
    Key key = typeAhead_.front();
    typeAhead_.pop_front();
    return key;
}

Key ConsoleServices::waitKey() {
    runAfterUpdate();
    present();
    while (typeAhead_.empty()) {
        // News woke the wait: its sources may show it (the transmit cell), but no event runs.
        if (!pumpTerminal(-1)) {
            runStepSources();
            present();
        }
    }
    Key key = typeAhead_.front();
    typeAhead_.pop_front();
    stepBoundary();
    return key;
}

void ConsoleServices::wait(std::chrono::milliseconds duration) {
    runAfterUpdate();
    const std::int64_t end = clock_.monotonicMs() + duration.count();
    for (;;) {
        stepBoundary();
        std::int64_t left = end - clock_.monotonicMs();
        if (left <= 0) return;
        present();
        const int timer = msUntilTimer();
        pumpTerminal(static_cast<int>(timer < 0 ? left : std::min<std::int64_t>(left, timer)));
    }
}

void ConsoleServices::takeWaitingKeys() {
    while (pumpTerminal(0)) {
    }
}

std::deque<Key> ConsoleServices::takeTypeAhead() {
    std::deque<Key> keys;
    keys.swap(typeAhead_);
    return keys;
}

void ConsoleServices::restoreTypeAhead(std::deque<Key> earlier) {
    earlier.insert(earlier.end(), typeAhead_.begin(), typeAhead_.end());
    typeAhead_.swap(earlier);
}

void ConsoleServices::beep() {
    present();
    speaker_.beep();
}

void ConsoleServices::playTones(std::string_view tones, ToneKind kind) {
    present();
    if (kind == ToneKind::notice)
        speaker_.play(tones, parseTones(tones));
    else
        speaker_.refuse(tones, parseTones(tones));
}

double ConsoleServices::secondsSinceMidnight() {
    LocalDateTime t = clock_.localNow();
    return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.millisecond / 1000.0;
}

std::string ConsoleServices::timeText() {
    LocalDateTime t = clock_.localNow();
    return twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second);
}

std::string ConsoleServices::dateText() {
    LocalDateTime t = clock_.localNow();
    char year[8];
    std::snprintf(year, sizeof year, "%04d", std::clamp(t.year, 0, 9999));
    return twoDigits(t.month) + "-" + twoDigits(t.day) + "-" + year;
}

void ConsoleServices::onKey(Event key, std::function<void()> handler, bool exclusive) {
    events_.setHandler(key, std::move(handler), exclusive);
}

void ConsoleServices::onTimer(std::chrono::seconds period, std::function<void()> handler,
                              TimerPhase phase) {
    timerPeriodMs_ = std::max<std::int64_t>(1, period.count()) * 1000;
    timerPhase_ = phase;
    events_.setHandler(Event::Timer, std::move(handler));
}

void ConsoleServices::switchEvent(Event event, bool on) {
    if (event == Event::Timer && on)
        enableTimer();
    else if (on)
        events_.enable(event);
    else
        events_.disable(event);
}

void ConsoleServices::enableTimer() {
    if (!events_.enabled(Event::Timer)) timerDueMs_ = nextTimerDueMs();
    events_.enable(Event::Timer);
}

std::int64_t ConsoleServices::nextTimerDueMs() {
    const std::int64_t now = clock_.monotonicMs();
    if (timerPhase_ == TimerPhase::fromEnable) return now + timerPeriodMs_;
    // Read afresh each time, so a tick that came a little early (the two clocks need not run
    // alike) is followed at once by one in the new period, and a clock that was set or
    // changed to or from summer time is followed from its next period on.
    const LocalDateTime t = clock_.localNow();
    const std::int64_t intoDay =
        ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000 + t.millisecond;
    return now + timerPeriodMs_ - intoDay % timerPeriodMs_;
}

}  // namespace logvane
