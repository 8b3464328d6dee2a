#pragma once
// Test doubles for the platform: a scripted terminal, a manual clock, a recording speaker and
// printer, a temporary folder, and a bundle that wires them into ConsoleServices.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console_services.h"
#include "console/key.h"
#include "console/keyer.h"
#include "console/platform.h"

namespace logvane::testing {

// Local time that moves only when told to.
class ManualClock : public Clock {
  public:
    explicit ManualClock(LocalDateTime start = {2026, 11, 7, 21, 30, 0, 0}) : start_(start) {}
    LocalDateTime localNow() override;
    std::int64_t monotonicMs() override { return elapsedMs_; }
    std::optional<int> utcOffsetMinutes() override { return zoneOffsetMinutes; }
    // The system time zone's offset that the program is told; none by default.
    std::optional<int> zoneOffsetMinutes;
    void advance(std::int64_t ms) { elapsedMs_ += ms; }
    // Moves local time to `t` (the monotonic count goes on).
    void setLocal(LocalDateTime t);

  private:
    LocalDateTime start_;
    std::int64_t offsetMs_ = 0;  // local time minus monotonic time
    std::int64_t elapsedMs_ = 0;
};

// Thrown when the program asks for a key after the script has run out.
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("key script exhausted") {}
};

// Plays keys from the notation of parseKeyNotation; "<wait N>" advances the clock.
class ScriptedTerminal : public Terminal {
  public:
    explicit ScriptedTerminal(ManualClock& clock, std::string_view script = {});
    // Appends more keys; throws std::invalid_argument on bad notation.
    void feed(std::string_view script);
    void present(const ScreenModel& screen) override;
    std::optional<Key> readKey(std::chrono::milliseconds timeout) override;
    void bell() override { ++bells; }
    void flash() override { ++flashes; }
    int rows() override { return height; }

    bool exhausted() const { return items_.empty(); }
    int bells = 0;
    int flashes = 0;
    // Rows of the pretended terminal; may be changed mid-run like a resize.
    int height = kScreenRows;
    int presents = 0;
    // Simulated time the program may still wait once the script is empty (timed waits end).
    std::int64_t graceMs = 1000;
    // Called at every present with the model, for invariant checks.
    std::function<void(const ScreenModel&)> onPresent;

  private:
    ManualClock& clock_;
    std::deque<ScriptItem> items_;
};

class RecordingSpeaker : public Speaker {
  public:
    void play(std::string_view toneString, const std::vector<Note>& notes) override;
    void beep() override { tones.push_back("<beep>"); }
    std::vector<std::string> tones;  // every tone string played, and "<beep>" for alerts
};

class RecordingPrinter : public Printer {
  public:
    std::optional<IoError> printLine(std::string_view line) override;
    std::vector<std::string> lines;
    // When set, every print fails with this reason.
    std::optional<std::string> failWith;
    // As if given with --printer.
    std::optional<std::string> chosen;
    std::optional<std::string> chosenPath() const override { return chosen; }
};

// A keyer that records what it is asked to do. Each message goes out for `sendingMs` of the
// manual clock (0: until finish()).
class RecordingKeyer : public Keyer {
  public:
    explicit RecordingKeyer(ManualClock& clock, std::int64_t sendingMs = 0, bool morse = true)
        : clock_(clock), sendingMs_(sendingMs), morse_(morse) {}
    std::optional<std::string> send(const Transmission& message) override;
    void abort() override;
    void setSpeed(int wpm) override { actions.push_back("speed " + std::to_string(wpm)); }
    KeyerNews takeNews() override;
    bool sendsMorse() const override { return morse_; }
    bool keys(char ch) const override { return unkeyed.find(ch) == std::string::npos; }
    // Ends the message going out, as a keyer's "finished" would.
    void finish() { sending_ = false; }

    // "send TEXT" (the key's name for a keyer without Morse), "abort", "speed N".
    std::vector<std::string> actions;
    std::optional<std::string> refuseWith;  // every send is refused with this reason
    std::vector<std::string> notes;         // handed out at the next look
    std::string unkeyed;                    // characters it would not key as their signs

  private:
    ManualClock& clock_;
    std::int64_t sendingMs_;
    bool morse_;
    bool sending_ = false;
    std::int64_t endsAtMs_ = 0;
};

// A fresh folder that the test runs in; removed with everything in it at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Whole file as bytes; empty when missing.
    std::string read(const std::string& name) const;
    void write(const std::string& name, const std::string& bytes) const;
    bool exists(const std::string& name) const;

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// Everything a scripted run needs, wired together.
struct ScriptedConsole {
    explicit ScriptedConsole(std::string_view script = {},
                             LocalDateTime start = {2026, 11, 7, 21, 30, 0, 0})
        : clock(start), terminal(clock, script), console(terminal, clock, speaker, printer) {}
    ManualClock clock;
    ScriptedTerminal terminal;
    RecordingSpeaker speaker;
    RecordingPrinter printer;
    ConsoleServices console;

    const ScreenModel& screen() const { return console.screen(); }
    std::string text(int row, int column, int length) const {
        return console.screen().text(row, column, length);
    }
    int colour(int row, int column) const { return console.screen().colour(row, column); }
};

}  // namespace logvane::testing
