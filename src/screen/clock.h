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
// offset, modulo 24 hours, in minutes (5.5 hours is 330 minutes), so never 24:00 or negative.
ClockTexts clockTexts(int hour, int minute, double utcOffsetHundreds);

// The clock line and the UTC stamp for one run's UTC offset.
class ClockDisplay {
  public:
    // utcOffsetHundreds: hours to add to local time for UTC, times 100 (5 hours is 500).
    explicit ClockDisplay(double utcOffsetHundreds) : utcOffsetHundreds_(utcOffsetHundreds) {}

    // Draws row 1 from one reading of the local clock: the date from column 1 and, from
    // column 59, local time, four blanks, UTC and " UTC", all in colour 15. Remembers the UTC
    // text; cursor and colour 7 are restored. The 60-second timer's handler.
    void tick(ConsoleServices& console);

    // The UTC time now as "HHMM", read from the clock at the call (not the time on screen).
    std::string utcStamp(ConsoleServices& console) const;

    // The UTC text ("HH:MM") of the latest tick; empty before the first.
    const std::string& clockUtcText() const { return clockUtcText_; }

  private:
    double utcOffsetHundreds_;
    std::string clockUtcText_;
};

}  // namespace logvane
