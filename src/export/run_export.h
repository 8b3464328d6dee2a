#pragma once
// The whole of logvane-export once its surroundings are chosen: main passes the real file
// system, streams and clock; tests pass their own.

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "storage/file_system.h"

namespace logvane {

// Exit statuses.
constexpr int kExportDone = 0;
constexpr int kExportWriteFailed = 1;
constexpr int kExportBadInput = 2;

// Runs one command line (the arguments after the program name). Reads DATAFILE and
// DATAFILE.DAT, never writing either; when neither exists under the name as given, the
// upper-cased name is tried, as logvane upper-cases what it is given. Notes go to `err`; the
// result to `out` or, with -o, to that file through a temporary and a rename. Bad input is one
// message on `err` and kExportBadInput, and no file is made. `now` stamps the ADIF header.
int runExport(const std::vector<std::string>& args, FileSystem& files, std::ostream& out,
              std::ostream& err, std::chrono::system_clock::time_point now);

// "YYYYMMDD HHMMSS" of a moment, in UTC.
std::string adifTimestamp(std::chrono::system_clock::time_point now);

}  // namespace logvane
