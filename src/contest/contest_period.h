#pragma once
// The log holds only times of day; the contest runs 30 hours from 21:00 UTC on its first day.
// This gives every contact a date in that period, keeping the log in time order.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace logvane {

using Date = std::chrono::sys_days;

// A calendar date written YYYY-MM-DD; nullopt for any other form or a day that does not exist.
std::optional<Date> parseIsoDate(std::string_view text);
// "2026-11-07".
std::string isoDate(Date date);
// "20261107", as ADIF writes dates.
std::string compactDate(Date date);

// Minutes of the contest: 0 is 21:00 UTC on the first day, the last minute is 1799.
constexpr int kContestStartMinuteOfDay = 21 * 60;
constexpr int kContestMinutes = 30 * 60;

// A contact's moment, small enough to be kept for every contact of a long log.
struct PlacedMoment {
    Date date;
    std::int8_t hour = 0, minute = 0;
    // Minutes after the contest start; may pass kContestMinutes for a time placed after it.
    std::int32_t sinceStart = 0;
};

struct PlacedTime : PlacedMoment {
    // Why the time needed more than the rule (empty when it fit the period): for stderr.
    std::string note;
};

// The contest's first day for a contact made on `date` at `minuteOfDay` UTC: among the days
// whose 30 contest hours hold that moment, the Saturday (the contest starts on one), else the
// latest.
Date contestFirstDayFor(Date date, int minuteOfDay);

// "HHMM" of a placed time.
std::string hhmm(const PlacedMoment& time);

// Minute of the day of a stamp (four digits HHMM); 1440 for the 2400 that older logs wrote
// for midnight; nullopt for anything that is no time of day.
// Inline, as it is read for every contact of a long log at the start.
inline std::optional<int> stampMinute(std::string_view stamp) {
    if (stamp.size() != 4) return std::nullopt;
    int digits[4];
    for (std::size_t i = 0; i < 4; ++i) {
        if (stamp[i] < '0' || stamp[i] > '9') return std::nullopt;
        digits[i] = stamp[i] - '0';
    }
    const int hours = digits[0] * 10 + digits[1], minutes = digits[2] * 10 + digits[3];
    if (hours == 24 && minutes == 0) return 24 * 60;
    if (hours > 23 || minutes > 59) return std::nullopt;
    return hours * 60 + minutes;
}
// Minutes after the contest start of a minute of the day (0..1440) on the earliest date that
// is not before `previous` (minutes after the start of the contact above).
long long placeMinute(int minuteOfDay, long long previous);

// Places each stamp (four digits HHMM as the log holds it) on the earliest date of the
// period that is not before the contact above it. A time that fits no date of the period
// goes on the earliest later date all the same; a 2400 stamp counts as 0000; a stamp that is
// no time of day takes the time of the contact above it (the start, for the first). Each of
// these carries a note.
std::vector<PlacedTime> placeTimes(const std::vector<std::string>& stamps, Date firstDay);

// The same placing one stamp at a time, for a reader that keeps no list of stamps.
class TimePlacer {
  public:
    explicit TimePlacer(Date firstDay) : firstDay_(firstDay) {}
    PlacedTime place(std::string_view stamp);

  private:
    Date firstDay_;
    long long previous_ = 0;  // the contest start, for the first contact
    bool first_ = true;
};

}  // namespace logvane
