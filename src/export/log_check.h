#pragma once
// The check before submitting: what a log checker would reject or query in a log, one finding
// a line, so that the operator can mend the log before sending it.

#include <functional>
#include <string>
#include <vector>

#include "contest/rules.h"
#include "export/export_log.h"

namespace logvane {

// One line of the check: a finding is what a log checker would reject or query; a note is
// worth knowing but changes nothing a checker sees.
struct CheckLine {
    bool note = false;
    std::string text;  // "line N: what"
    friend bool operator==(const CheckLine&, const CheckLine&) = default;
};

// The lines of `log` (read with the section list in force, from `firstDay`), in line order.
// Findings: a check that is not two digits, a precedence or a section the rules do not have, a
// call that fails the call test, a time that fits no date of the contest, a contact after the
// first 24 hours of operating time, a frequency off the contact's band, and in a station's log
// a serial that an earlier contact of the station was sent too. Notes: an off period
// shorter than 30 minutes (it counts as operating time), and last, without a line number,
// `stateDifference` (claimedDifference's text) when it is not empty.
std::vector<CheckLine> checkLog(const ExportLog& log, const ContestRules& rules, Date firstDay,
                                const std::string& stateDifference);

// The same, each line given to `each` as it is found, for a caller that keeps none of them.
void checkLog(const ExportLog& log, const ContestRules& rules, Date firstDay,
              const std::string& stateDifference,
              const std::function<void(const CheckLine&)>& each);

// The check's output: one line each, a note after "note: ".
std::string formatCheckLines(const std::vector<CheckLine>& lines);
// One line of it appended to `text`.
void appendCheckLine(std::string& text, const CheckLine& line);
// True when some line is a finding (the check then ends with status 1).
bool hasFindings(const std::vector<CheckLine>& lines);

}  // namespace logvane
