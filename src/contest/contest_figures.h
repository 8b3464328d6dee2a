#pragma once
// The running figures of the contest: the rate of the last 10 and 60 minutes, the contacts on
// each band and the operating time against the 24 hours. Kept up to date contact by contact
// in constant time and memory, so neither a commit nor a clock tick looks at the log again.

#include <array>
#include <cstddef>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

#include "contest/log_model.h"
#include "contest/operating_time.h"

namespace logvane {

struct FiguresNow {
    long long rate10 = 0, rate60 = 0;  // contacts per hour over the last 10 and 60 minutes
    std::array<long long, 6> bands{};  // contacts on each band of kBandTable
    long long onMinutes = 0;           // operating time used
    long long leftMinutes = 0;         // of the 24 hours; 0 once they are used
    // Started again after a stop and nothing logged since: the time since the last contact.
    bool off = false;
    long long offMinutes = 0;
    // Minutes after the contest start at which the 24 hours run out (or ran out), counting
    // from now on as operating time; -1 while the program is off and they have not.
    long long limitAt = -1;
    bool limitUsed() const { return onMinutes >= kOperatingLimitMinutes; }
};

class ContestFigures {
  public:
    // Adds the next contact of the log, read by the rules the export uses: its UTC stamp
    // dated after the contact above, its time mark, and its band from the latest band mark
    // (contacts before the first mark go on the band of that mark, or 3.5 MHz).
    void add(const QsoRecord& record);
    // The program starts (again): the next contact opens a run, and until then the time
    // since the last contact is an off period.
    void startSession();

    std::size_t contacts() const { return tally_.contacts(); }
    // Minutes after the start of the latest contact, and of the UTC minute of the day placed
    // after it as at() places it.
    long long lastContact() const { return tally_.lastContact(); }
    long long placeNow(int minuteOfDay) const;
    // The runs of the contacts so far (OperatingTally::runs); an open run of the running
    // program goes on up to `now`.
    std::vector<std::pair<long long, long long>> runsAt(long long now) const;
    // The figures at the UTC time of day `minuteOfDay` (0..1439), placed after the latest
    // contact like a stamp of the log.
    FiguresNow at(int minuteOfDay) const;

  private:
    OperatingTally tally_;
    long long previous_ = 0;  // minutes after the start of the latest contact's stamp
    bool sessionOpen_ = true;
    int band_ = -1;           // band of the latest band mark; -1 before the first
    long long unbanded_ = 0;  // contacts before the first band mark
    std::array<long long, 6> bands_{};
    // Contacts of the latest minutes as (minute after the start, count), oldest first; only
    // the last hour is kept.
    std::deque<std::pair<long long, long long>> recent_;
};

}  // namespace logvane
