/*
 * Turns a local hour and minute into the texts of the clock row, working out UTC as minutes of the
 * day.
 */
#include "console/regions/clock.h"

#include <cmath>
#include <cstdio>

namespace logvane {

ClockTexts clockTexts(int hour, int minute, double utcOffsetHundreds) {
    const long offsetMinutes = std::lround(utcOffsetHundreds / 100.0 * 60.0);
    long total = (hour * 60L + minute + offsetMinutes) % 1440;
    // C++ % keeps the sign: 2:00 with an offset of -500 gives -180, which becomes 1260, or 21:00.
    if (total < 0) total += 1440;
    char utc[8], stamp[8], local[16];
    std::snprintf(utc, sizeof utc, "%02ld:%02ld", total / 60, total % 60);
    std::snprintf(stamp, sizeof stamp, "%02ld%02ld", total / 60, total % 60);
    int h12 = hour > 12 ? hour - 12 : hour;
    std::snprintf(local, sizeof local, "%2d:%02d %s", h12 % 100, minute % 100, hour >= 12 ? "PM" : "AM");
    return {utc, stamp, local};
}

}  // namespace logvane
