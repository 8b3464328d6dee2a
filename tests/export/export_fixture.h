#pragma once
// A log written as the main program writes it, and one run of logvane-export over it, for the
// export tests.

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "export/run_export.h"
#include "storage/log_file.h"
#include "support/records.h"
#include "support/test_platform.h"

namespace logvane::testing {

// One log line from its fields, in the main program's own layout.
inline std::string logLine(std::string_view band, std::string_view mark, std::string_view utc,
                           std::string_view number, std::string_view precedence,
                           std::string_view call, std::string_view check,
                           std::string_view section) {
    return formatLogLine(makeRecord(band, mark, utc, number, precedence, call, check, section));
}

// The bytes of a log file holding `lines`.
inline std::string logBytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

struct ExportRun {
    int status = -1;
    std::string out, err;
};

// The moment the tests' ADIF headers are stamped with: 2026-11-09 04:05:06 UTC.
inline std::chrono::system_clock::time_point exportMoment() {
    using namespace std::chrono;
    return sys_days(year(2026) / 11 / 9) + hours(4) + minutes(5) + seconds(6);
}

inline ExportRun runExportWith(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    ExportRun run;
    // Only a config file in the log's folder counts: the user's own never reaches a test.
    run.status = runExport(args, realFileSystem(), out, err, exportMoment(),
                           config::ConfigPlaces{".", "", ""});
    run.out = out.str();
    run.err = err.str();
    return run;
}

}  // namespace logvane::testing
