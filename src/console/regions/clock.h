#pragma once
// Row 1 of the main screen: local date, local time and UTC, and the UTC stamp of a commit.

#include <string>

#include "console/console_services.h"

namespace logvane {

struct ClockTexts {
    std::string utc;    // "HH:MM"
    std::string stamp;  // "HHMM"
    std::string local;  // 12-hour form, 8 characters (" 9:30 PM")
};

// UTC from a local hour and minute and an offset in hundredths of hours: local time plus the
// offset, modulo 24 hours, in minutes (5.5 hours is 330 minutes).
ClockTexts clockTexts(int hour, int minute, double utcOffsetHundreds);

}  // namespace logvane
