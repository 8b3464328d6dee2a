/*
 * Implements the console's platform interfaces on a clock that stands still until advanced, and
 * gives a test its own working folder. Reading keys is what moves time here: waits in the script,
 * and timed reads after it has run out, advance the clock, and a keyer on the same clock ends its
 * message by it.
 */
#include "support/test_platform.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "console/calendar.h"

namespace logvane::testing {

LocalDateTime ManualClock::localNow() {
    return fromEpochMs(toEpochMs(start_) + offsetMs_ + elapsedMs_);
}

void ManualClock::setLocal(LocalDateTime t) {
    // Elapsed time is taken off because localNow() adds it again: from 21:30 with 5000 ms elapsed,
    // setting 22:00 stores 1795000, and 1795000 + 5000 is the half hour.
    offsetMs_ = toEpochMs(t) - toEpochMs(start_) - elapsedMs_;
}

std::optional<std::string> RecordingKeyer::send(const Transmission& message) {
    // A refused message is not recorded in actions and leaves the sending state as it was.
    if (refuseWith) return refuseWith;
    actions.push_back("send " + (morse_ ? message.text : message.keyName));
    sending_ = true;
    endsAtMs_ = clock_.monotonicMs() + sendingMs_;
    return std::nullopt;
}

void RecordingKeyer::abort() {
    actions.push_back("abort");
    sending_ = false;
}

KeyerNews RecordingKeyer::takeNews() {
    // With sendingMs_ at 0 there is no end time, and the message lasts until finish() or abort().
    if (sending_ && sendingMs_ > 0 && clock_.monotonicMs() >= endsAtMs_) sending_ = false;
    KeyerNews news{sending_, notes};
    notes.clear();
    return news;
}

ScriptedTerminal::ScriptedTerminal(ManualClock& clock, std::string_view script) : clock_(clock) {
    feed(script);
}

void ScriptedTerminal::feed(std::string_view script) {
    std::string error;
    auto items = parseKeyNotation(script, &error);
    if (!items) throw std::invalid_argument("bad key script: " + error);
    items_.insert(items_.end(), items->begin(), items->end());
}

void ScriptedTerminal::present(const ScreenModel& screen) {
    ++presents;
    if (onPresent) onPresent(screen);
}

std::optional<Key> ScriptedTerminal::readKey(std::chrono::milliseconds timeout) {
    const std::int64_t timeoutMs = timeout.count();
    for (;;) {
        if (items_.empty()) {
            // A negative timeout waits without limit, which an empty script could never satisfy.
            if (timeoutMs < 0 || graceMs <= 0) throw ScriptExhausted();
            std::int64_t step = std::min<std::int64_t>(timeoutMs, graceMs);
            // Charges at least 1 even for a zero timeout, so a program that polls in a loop still
            // runs out of grace and is stopped.
            graceMs -= std::max<std::int64_t>(step, 1);
            clock_.advance(step);
            return std::nullopt;
        }
        if (const Key* key = std::get_if<Key>(&items_.front())) {
            Key k = *key;
            items_.pop_front();
            return k;
        }
        ScriptWait& wait = std::get<ScriptWait>(items_.front());
        // A read without a timeout passes the whole wait at once and goes on to the item behind
        // it.
        if (timeoutMs < 0) {
            clock_.advance(wait.milliseconds);
            items_.pop_front();
            continue;
        }
        // A wait of 500 read with a timeout of 200 takes three reads without a key, advancing 200,
        // 200 and 100.
        std::int64_t step = std::min<std::int64_t>(wait.milliseconds, timeoutMs);
        clock_.advance(step);
        wait.milliseconds -= step;
        if (wait.milliseconds <= 0) items_.pop_front();
        return std::nullopt;
    }
}

void RecordingSpeaker::play(std::string_view toneString, const std::vector<Note>&) {
    tones.emplace_back(toneString);
}

std::optional<IoError> RecordingPrinter::printLine(std::string_view line) {
    if (failWith) return IoError{"printer", *failWith};
    lines.emplace_back(line);
    return std::nullopt;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "logvane-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, so pattern holds the real path
    // afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
    // The error codes keep the destructor from throwing. The working directory is restored first,
    // so the folder is no longer in use when it is removed.
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool TempDir::exists(const std::string& name) const {
    return std::filesystem::exists(path_ / name);
}

}  // namespace logvane::testing
