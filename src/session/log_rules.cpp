/*
 * Checks whether a start names other rules than those kept with the log it would resume, and words
 * the first difference as one line of text.
 */
#include "session/log_rules.h"

#include "storage/file_system.h"

namespace logvane {

std::optional<RulesConflict> findRulesConflict(const LogRules& kept, const RunOptions& options) {
    const std::string rules(options.rules->name), sections(options.rules->sections->name);
    // With rulesNamedBy empty the start named no rules, so differing names are no conflict; when
    // rules and section list both clash, only the rules are reported.
    if (!options.rulesNamedBy.empty() && rules != kept.rules)
        return RulesConflict{"rules", kept.rules, rules, options.rulesNamedBy};
    if (!options.sectionsNamedBy.empty() && sections != kept.sections)
        return RulesConflict{"section list", kept.sections, sections, options.sectionsNamedBy};
    return std::nullopt;
}

std::string describeConflict(const std::string& logName, const RulesConflict& conflict) {
    return "the log " + logName + " keeps the " + conflict.what + " " + conflict.kept + " (" +
           rulesFileName(logName) + "), but " + conflict.source + " names " + conflict.named +
           ": leave that out to resume the log, or start a new one";
}

std::optional<std::string> resumeConflict(FileSystem& files, const std::string& logName,
                                          const RunOptions& options) {
    // Without a readable .DAT there is no log to resume, so a rules file standing alone blocks
    // nothing.
    if (!files.canRead(logName + ".DAT")) return std::nullopt;
    const RulesFileRead read = readRulesFile(files, rulesFileName(logName));
    if (!read.rules) return std::nullopt;
    const std::optional<RulesConflict> conflict = findRulesConflict(*read.rules, options);
    if (!conflict) return std::nullopt;
    return describeConflict(logName, *conflict);
}

}  // namespace logvane
