/*
 * Converts between UTC times of day and minutes counted from the contest start, and reads and
 * writes the dates involved. placeMinute holds the ordering rule, placeAt turns its result into a
 * date and time, and TimePlacer joins the two while carrying the latest placed minute from stamp
 * to stamp. Stamps must therefore be given in log sequence.
 */
#include "contest/contest_period.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace logvane {
namespace {

constexpr int kMinutesPerDay = 24 * 60;

// Empty text gives 0 and nothing guards against overflow, so callers check the length first.
std::optional<int> digitsValue(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

// Before 21:00 the period of `date` has not begun, so the search starts a day earlier. Sunday
// 22:00 is minute 60 of Sunday's period but also minute 1500 of Saturday's, so Saturday is
// returned.
Date contestFirstDayFor(Date date, int minuteOfDay) {
    Date latest = date;
    if (minuteOfDay < kContestStartMinuteOfDay) latest -= std::chrono::days(1);
    for (Date day = latest;; day -= std::chrono::days(1)) {
        const long long since =
            (date - day).count() * kMinutesPerDay + minuteOfDay - kContestStartMinuteOfDay;
        // Tested before the weekday, so that a Saturday whose period is over is not taken: Monday
        // 12:00 is minute 2340 from Saturday, and Sunday is returned. Each step back adds 1440, so
        // the loop ends.
        if (since >= kContestMinutes) return latest;
        if (std::chrono::weekday(day) == std::chrono::Saturday) return day;
    }
}

// An equal minute stays on the same day. After 0200 (300), a stamp of 0159 gives 299 and moves to
// 1739, a day later.
long long placeMinute(int minuteOfDay, long long previous) {
    // The same time of day on the first day, then a day later until it is not before the
    // contact above it.
    long long since = minuteOfDay - kContestStartMinuteOfDay;
    while (since < previous) since += kMinutesPerDay;
    return since;
}

namespace {

// Needs a sinceStart that is not negative, as division and remainder would otherwise give a wrong
// day and hour. 180 becomes 1440 from the first midnight, which is 00:00 of the second day.
PlacedTime placeAt(Date firstDay, long long sinceStart) {
    const long long sinceFirstMidnight = sinceStart + kContestStartMinuteOfDay;
    PlacedTime placed;
    placed.date = firstDay + std::chrono::days(sinceFirstMidnight / kMinutesPerDay);
    placed.hour = static_cast<std::int8_t>(sinceFirstMidnight % kMinutesPerDay / 60);
    placed.minute = static_cast<std::int8_t>(sinceFirstMidnight % 60);
    // Only a log that steps back a day for over a million lines would reach the cap.
    placed.sinceStart = static_cast<std::int32_t>(std::min<long long>(sinceStart, INT32_MAX));
    return placed;
}

}  // namespace

std::optional<Date> parseIsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    std::optional<int> year = digitsValue(text.substr(0, 4));
    std::optional<int> month = digitsValue(text.substr(5, 2));
    std::optional<int> day = digitsValue(text.substr(8, 2));
    if (!year || !month || !day) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(*year),
                                           std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    // Turns away days the calendar lacks, such as 2026-02-30.
    if (!date.ok()) return std::nullopt;
    return Date(date);
}

std::string isoDate(Date date) {
    const std::chrono::year_month_day ymd(date);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return text;
}

std::string compactDate(Date date) {
    std::string text = isoDate(date);
    return text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2);
}

std::string hhmm(const PlacedMoment& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d", time.hour, time.minute);
    return text;
}

std::vector<PlacedTime> placeTimes(const std::vector<std::string>& stamps, Date firstDay) {
    std::vector<PlacedTime> placed;
    placed.reserve(stamps.size());
    TimePlacer placer(firstDay);
    for (const std::string& stamp : stamps) placed.push_back(placer.place(stamp));
    return placed;
}

PlacedTime TimePlacer::place(std::string_view stamp) {
    const bool first = first_;
    first_ = false;
    std::optional<int> minute = stampMinute(stamp);
    // previous_ stays as it was, so an unreadable stamp does not shift the contacts after it.
    if (!minute) {
        PlacedTime same = placeAt(firstDay_, previous_);
        same.note = "time \"" + std::string(stamp) + "\" is no time of day; given " +
                    (first ? "the contest start" : "the time of the contact above it") + ", " +
                    isoDate(same.date) + " " + hhmm(same);
        return same;
    }
    const long long since = placeMinute(*minute, previous_);
    PlacedTime time = placeAt(firstDay_, since);
    if (*minute == kMinutesPerDay) {
        time.note = "time 2400 is read as 0000 of " + isoDate(time.date);
    }
    // 0259 on the second morning is minute 1799 and fits; 0300 is 1800 and does not.
    if (since >= kContestMinutes) {
        // A 2400 stamp may already have a note, which is then continued as one sentence.
        if (!time.note.empty())
            time.note += "; it";
        else
            time.note = "time " + std::string(stamp);
        time.note += " fits no date of the contest period (" + isoDate(firstDay_) + " 2100 to " +
                     isoDate(firstDay_ + std::chrono::days(2)) +
                     " 0300 UTC) after the contact above it; dated " + isoDate(time.date);
    }
    // Kept even when the time lies past the period, so that later contacts never go before this
    // one.
    previous_ = since;
    return time;
}

}  // namespace logvane
