#pragma once
// The four small interfaces through which the console services reach the outside world.
// Each has a real implementation and a test double.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/io_error.h"
#include "console/key.h"
#include "console/screen_model.h"
#include "console/tones.h"

namespace logvane {

class Terminal {
  public:
    virtual ~Terminal() = default;
    // Brings the real screen up to date with the model (cells, colours, cursor).
    virtual void present(const ScreenModel& screen) = 0;
    // The next key, waiting at most `timeout` (negative: no limit); nullopt when the time ran
    // out first.
    virtual std::optional<Key> readKey(std::chrono::milliseconds timeout) = 0;
    // The terminal's audible bell.
    virtual void bell() = 0;
    // The terminal's visible bell (the screen flashes) where it has one; nothing elsewhere.
    virtual void flash() {}
    // Rows the terminal shows; the screen model grows to cover those beyond the 25 of the
    // main screen.
    virtual int rows() { return kScreenRows; }
    // From now on readKey also returns (nullopt) as soon as `fd` is readable; whoever owns the
    // descriptor drains it. Lets a radio or keyer thread wake the key wait without spinning.
    virtual void watchWakeDescriptor(int fd) { (void)fd; }
};

struct LocalDateTime {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual LocalDateTime localNow() = 0;
    // Milliseconds from an arbitrary start; never goes back, unaffected by midnight.
    virtual std::int64_t monotonicMs() = 0;
    // The minutes to add to local time for UTC by the system's time zone now, summer time
    // included (360 for Central time in winter, 300 in summer); nothing when it is not known.
    virtual std::optional<int> utcOffsetMinutes() { return std::nullopt; }
};

class Speaker {
  public:
    virtual ~Speaker() = default;
    // Plays the notes of a tone string and returns when they have sounded.
    virtual void play(std::string_view toneString, const std::vector<Note>& notes) = 0;
    // A short alert.
    virtual void beep() = 0;
    // A tone that marks a refusal or an error: played like any other, except where the run
    // is muted, which shows it instead.
    virtual void refuse(std::string_view toneString, const std::vector<Note>& notes) {
        play(toneString, notes);
    }
};

class Printer {
  public:
    virtual ~Printer() = default;
    // Sends one line (the line end is added by the printer); an error when it cannot take it.
    virtual std::optional<IoError> printLine(std::string_view line) = 0;
    // Where lines go when no device was chosen on the command line.
    virtual void setDefaultPath(const std::string& path) { (void)path; }
    // The device or file chosen on the command line, if one was.
    virtual std::optional<std::string> chosenPath() const { return std::nullopt; }
};

}  // namespace logvane
