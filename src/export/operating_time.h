#pragma once
// A single operator may use 24 of the 30 contest hours, with off periods of at least 30
// minutes. The "+" and "-" time marks of the log show where each run started and ended.

#include <string>
#include <vector>

#include "export/export_log.h"

namespace logvane {

constexpr long long kOperatingLimitMinutes = 24 * 60;
constexpr long long kShortestOffMinutes = 30;

struct Run {
    std::size_t first = 0, last = 0;  // indexes in ExportLog::contacts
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
};

// Runs start at a "+" mark and end at a "-" mark; a "+" inside a run ends it at the contact
// above (the program did not quit), a contact outside any run starts one, and a "-" outside
// any run is a run of that one contact (its "+" was replaced by the "-").
OperatingTime operatingTime(const ExportLog& log);

// "H:MM".
std::string hoursMinutes(long long minutes);

// The text of the summary command: counts and score, each run and off period with its
// length, and the operating time against the 24-hour limit.
std::string formatSummary(const std::string& logName, const ExportLog& log, Date firstDay);

}  // namespace logvane
