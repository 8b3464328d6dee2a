/*
 * Converts date and time to epoch milliseconds and back through timegm and gmtime_r, carrying the
 * milliseconds separately.
 */
#include "console/calendar.h"

#include <ctime>

namespace logvane {

std::int64_t toEpochMs(const LocalDateTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    return static_cast<std::int64_t>(timegm(&tm)) * 1000 + t.millisecond;
}

LocalDateTime fromEpochMs(std::int64_t ms) {
    std::int64_t secs = ms / 1000;
    int millis = static_cast<int>(ms % 1000);
    // Division truncates toward zero: -1 ms gives 0 s and -1, so a second is borrowed to make -1 s
    // and 999.
    if (millis < 0) {
        millis += 1000;
        --secs;
    }
    std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis};
}

}  // namespace logvane
