#pragma once
// The rules file beside the log (DataFile.RUL): the contest rules and section list a log was
// started under, and the UTC date and time of its first contact, written with the first
// commit so that a resume keeps the rules and the exporter knows the contest's date. Lines
// "key=value" ended by CR LF:
//   rules=current
//   sections=current
//   first=2026-11-07 2130
// Like the other side files it is advice: a missing one is a log without it (an older log),
// and an odd or damaged one is said and then treated as missing.

#include <optional>
#include <string>
#include <string_view>

#include "contest/contest_period.h"
#include "storage/file_system.h"

namespace logvane {

// The UTC moment of a log's first contact.
struct FirstContact {
    Date date;
    int minuteOfDay = 0;  // 0..1439
    friend bool operator==(const FirstContact&, const FirstContact&) = default;
};

struct LogRules {
    std::string rules = "1990";     // "1990" or "current"
    std::string sections = "1990";  // "1990" or "current"
    std::optional<FirstContact> first;
    friend bool operator==(const LogRules&, const LogRules&) = default;
};

// "DataFile.RUL" for the log "DataFile".
std::string rulesFileName(const std::string& logName);

// The file's bytes for `rules`.
std::string formatRulesFile(const LogRules& rules);

struct RulesFileRead {
    std::optional<LogRules> rules;  // set when the file was read whole and well
    bool missing = false;           // no file: nothing to say
    // Why an existing file is not used, "DataFile.RUL: line 2: ..."; empty when it is.
    std::string problem;
};

// Reads the file's bytes; accepts any bytes. `path` names the file in the problem.
RulesFileRead parseRulesFile(std::string_view bytes, const std::string& path);
// Reads the file; a folder, a FIFO or a device is a problem, not a hang.
RulesFileRead readRulesFile(FileSystem& files, const std::string& path);

// Replaces the file durably (see replaceDurably).
std::optional<IoError> writeRulesFile(FileSystem& files, const std::string& path,
                                      const LogRules& rules);

}  // namespace logvane
