#pragma once
// The check before submitting: what a log checker would reject or query in a log, one finding
// a line, so that the operator can mend the log before sending it.

#include <string>
#include <vector>

#include "contest/rules.h"
#include "export/export_log.h"

namespace logvane {

// The findings of `log` (read with the section list in force, from `firstDay`), in line order,
// each "line N: what": a check that is not two digits, a precedence or a section the rules do
// not have, a call that fails the call test, a time that fits no date of the contest, a
// contact after the first 24 hours of operating time, an off period shorter than 30 minutes.
// `stateDifference` (claimedDifference's text) is the last finding, without a line number,
// when it is not empty.
std::vector<std::string> checkLog(const ExportLog& log, const ContestRules& rules, Date firstDay,
                                  const std::string& stateDifference);

}  // namespace logvane
