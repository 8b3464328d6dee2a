#pragma once
// The summary command: what the log holds and how its operating time was spent.

#include <string>

#include "contest/operating_time.h"
#include "export/export_log.h"

namespace logvane {

// The log's contacts in the terms of the time model, in log order.
std::vector<TimedContact> timedContacts(const ExportLog& log);
// The runs, off periods and operating time of the log; run indexes are ExportLog::contacts'.
OperatingTime operatingTime(const ExportLog& log);

// The text of the summary command: counts and score, each run and off period with its
// length, and the operating time against the 24-hour limit.
std::string formatSummary(const std::string& logName, const ExportLog& log, Date firstDay);

}  // namespace logvane
