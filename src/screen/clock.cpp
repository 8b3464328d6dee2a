/*
 * Converts local time to UTC and draws both on the top row. tick and utcStamp share clockTexts, so
 * the screen and the stamp follow the same arithmetic.
 */
#include "screen/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace logvane {

ClockTexts clockTexts(int hour, int minute, double utcOffsetHundreds) {
    const long offsetMinutes = std::lround(utcOffsetHundreds / 100.0 * 60.0);
    // At 21:30 with an offset of 500, 1290 + 300 is 1590 minutes, which leaves 150, or 02:30.
    long total = (hour * 60L + minute + offsetMinutes) % 1440;
    // The remainder keeps the sign in C++: 01:00 with an offset of -200 gives -60, brought back to
    // 1380, or 23:00.
    if (total < 0) total += 1440;
    char utc[8], stamp[8], local[16];
    std::snprintf(utc, sizeof utc, "%02ld:%02ld", total / 60, total % 60);
    std::snprintf(stamp, sizeof stamp, "%02ld%02ld", total / 60, total % 60);
    int h12 = hour > 12 ? hour - 12 : hour;
    std::snprintf(local, sizeof local, "%2d:%02d %s", h12 % 100, minute % 100,
                  hour >= 12 ? "PM" : "AM");
    return {utc, stamp, local};
}

void ClockDisplay::tick(ConsoleServices& console) {
    CursorGuard guard(console);
    const LocalDateTime now = console.localNow();
    const ClockTexts texts = clockTexts(now.hour, now.minute, utcOffsetHundreds_);
    clockUtcText_ = texts.utc;
    // The date comes from the same reading, so a tick at midnight cannot mix two days.
    char date[16];
    std::snprintf(date, sizeof date, "%02d-%02d-%04d", now.month % 100, now.day % 100,
                  std::clamp(now.year, 0, 9999));
    console.setColor(15, 0);
    console.locate(1, 59);
    console.write(texts.local + "    " + texts.utc + " UTC");
    console.locate(1, 1);
    console.write(date);
}

std::string ClockDisplay::utcStamp(ConsoleServices& console) const {
    // A fresh reading is needed because the time drawn by the 60-second timer may be nearly a
    // minute old.
    const LocalDateTime now = console.localNow();
    return clockTexts(now.hour, now.minute, utcOffsetHundreds_).stamp;
}

}  // namespace logvane
