#pragma once
// A resumed log keeps the rules it was started under (its rules file); the start may not name
// others.

#include <optional>
#include <string>

#include "session/run_logvane.h"
#include "storage/rules_file.h"

namespace logvane {

class FileSystem;

// Where the rules named at the start differ from those the log keeps.
struct RulesConflict {
    std::string what;    // "rules" or "section list"
    std::string kept;    // the log's: "current"
    std::string named;   // the start's: "1990"
    std::string source;  // who named it: "--rules 1990", "rules = \"1990\" in logvane.toml"
};

// The first difference between what `options` names (rulesNamedBy, sectionsNamedBy) and what
// the log keeps; nullopt when they agree or nothing was named.
std::optional<RulesConflict> findRulesConflict(const LogRules& kept, const RunOptions& options);

// One line for stderr, naming the log, both rules and their places.
std::string describeConflict(const std::string& logName, const RulesConflict& conflict);

// Before the terminal is touched: the conflict of a log that start-up will resume, said as
// describeConflict says it; nullopt for a new log, a log without a usable rules file, or no
// conflict.
std::optional<std::string> resumeConflict(FileSystem& files, const std::string& logName,
                                          const RunOptions& options);

}  // namespace logvane
