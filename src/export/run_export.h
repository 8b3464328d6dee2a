#pragma once
// The whole of logvane-export once its surroundings are chosen: main passes the real file
// system, streams and clock; tests pass their own.

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "export/export_options.h"
#include "storage/file_system.h"

namespace logvane {

// Exit statuses.
constexpr int kExportDone = 0;
constexpr int kExportWriteFailed = 1;
constexpr int kExportBadInput = 2;
constexpr int kExportFindings = 1;  // check: the log has findings

// Runs one command line (the arguments after the program name). Reads DATAFILE and
// DATAFILE.DAT, never writing either; when neither exists under the name as given, the
// upper-cased name is tried, as logvane upper-cases what it is given. Notes go to `err`; the
// result to `out` or, with -o, to that file through a temporary and a rename. Bad input is one
// message on `err` and kExportBadInput, and no file is made. `now` stamps the ADIF header.
// The config file is looked for in DATAFILE's folder, then in `places` (the environment's when
// not given); its rules and [station] fill in what the command line leaves out.
int runExport(const std::vector<std::string>& args, FileSystem& files, std::ostream& out,
              std::ostream& err, std::chrono::system_clock::time_point now,
              std::optional<config::ConfigPlaces> places = std::nullopt);

// Reads the config file the options point to into the options the command line left unset,
// and settles the rules and section list; returns why the file is refused, or empty.
std::string applyStationConfig(ExportOptions& options,
                               std::optional<config::ConfigPlaces> places = std::nullopt);

// "YYYYMMDD HHMMSS" of a moment, in UTC.
std::string adifTimestamp(std::chrono::system_clock::time_point now);

}  // namespace logvane
