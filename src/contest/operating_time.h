#pragma once
// A single operator may use 24 of the 30 contest hours, with off periods of at least 30
// minutes. The "+" and "-" time marks of the log show where each run started and ended.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "contest/contest_period.h"

namespace logvane {

constexpr long long kOperatingLimitMinutes = 24 * 60;
constexpr long long kShortestOffMinutes = 30;

// One contact as the time model sees it: minutes after the contest start (a PlacedTime's
// sinceStart) and the first character of its time mark ('+', '-' or a blank).
struct TimedContact {
    long long sinceStart = 0;
    char mark = ' ';
};

struct Run {
    std::size_t first = 0, last = 0;  // indexes in the contacts given
    bool startMarked = false;         // the first contact carries "+"
    bool endMarked = false;           // the last contact carries "-" (an orderly quit)
    long long minutes = 0;
};

struct OffPeriod {
    std::size_t before = 0;  // index of the run it follows
    long long minutes = 0;
    // Shorter than 30 minutes: not an off period by the rules, so it counts as operating.
    bool tooShort = false;
};

struct OperatingTime {
    std::vector<Run> runs;
    std::vector<OffPeriod> offPeriods;  // between neighbouring runs
    long long minutes = 0;              // the runs plus every off period that is too short
    // Minutes after the contest start at which the 24 hours ran out; -1 while they have not.
    long long limitReachedAt = -1;
};

// The operating time of a log kept contact by contact, in constant time and memory for each,
// so the running program can show it without looking at the log again.
class OperatingTally {
  public:
    // What one contact did to the runs.
    struct Change {
        bool endedRunAbove = false;  // a "+" inside a run ended it at the contact above
        bool startedRun = false;     // the contact starts a run
        bool endedRunHere = false;   // a "-" ended the run at this contact
        long long offMinutes = -1;   // the off period before the run it starts; -1 for none
    };

    // Adds the next contact of the log; the same reading of the marks as operatingTime.
    Change add(const TimedContact& contact);
    // Ends an open run at the last contact, as the "+" of the next contact will.
    void endRun();

    std::size_t contacts() const { return contacts_; }
    bool runOpen() const { return open_; }
    long long lastContact() const { return last_; }
    // Operating minutes with an open run counted up to its last contact.
    long long minutes() const { return minutesAt(last_); }
    // The same with an open run counted up to `now` (not before its last contact).
    long long minutesAt(long long now) const;
    // When the 24 hours ran out by the contacts so far; -1 while they have not.
    long long limitReachedAt() const { return limitAt_; }
    // The runs so far as (first, last contact) in minutes after the start, oldest first; an
    // open run up to its last contact.
    std::vector<std::pair<long long, long long>> runs() const;

  private:
    std::size_t contacts_ = 0;
    bool open_ = false;
    long long runFirst_ = 0, last_ = 0;
    long long closed_ = 0;  // ended runs and the off periods too short to count as off
    long long limitAt_ = -1;
    std::vector<std::pair<long long, long long>> ended_;
};

// The operating time of a station of several operating positions, from every position's runs
// (in any order): the station operates while any position does, and a pause of all of them
// shorter than 30 minutes is operating time too.
struct StationTime {
    long long minutes = 0;
    long long limitReachedAt = -1;  // minutes after the start; -1 while the 24 hours last
};
StationTime stationOperatingTime(std::vector<std::pair<long long, long long>> runs);

// Runs start at a "+" mark and end at a "-" mark; a "+" inside a run ends it at the contact
// above (the program did not quit), a contact outside any run starts one, and a "-" outside
// any run is a run of that one contact (its "+" was replaced by the "-").
OperatingTime operatingTime(const std::vector<TimedContact>& contacts);

// "H:MM".
std::string hoursMinutes(long long minutes);

}  // namespace logvane
