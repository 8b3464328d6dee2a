/*
 * Feeds records one by one into running counts and a private copy of the section table. Whether a
 * record is a duplicate comes either from the set of calls seen here or from the caller, and both
 * ways end in the same counting step.
 */
#include "contest/recount.h"

#include <utility>

namespace logvane {

LogRecount::LogRecount(SectionTable sections) : sections_(std::move(sections)) {
    sections_.markAllNeeded();
}

CountedContact LogRecount::add(const QsoRecord& record) {
    return add(record, !calls_.insert(trim(record.callsign())).second);
}

// This overload leaves calls_ untouched, so one recount should keep to one overload throughout.
CountedContact LogRecount::add(const QsoRecord& record, bool duplicate) {
    CountedContact counted;
    ++contacts_;
    counted.sectionRow = sections_.findSection(record.section());
    counted.duplicate = duplicate;
    if (counted.duplicate) return counted;
    ++validQsoCount_;
    if (counted.sectionRow != 0 && sections_.markWorked(counted.sectionRow)) {
        counted.newMultiplier = true;
        ++multiplierCount_;
    }
    return counted;
}

LogRecount recountLog(const QsoLog& log, const SectionTable& sections) {
    LogRecount recount(sections);
    // A record is a duplicate unless the index names it as the first with its call.
    const std::vector<bool> firsts = log.firstsOfTheirCalls();
    // Log positions start at 1, while the flags start at 0.
    for (std::size_t index = 1; index <= log.size(); ++index)
        recount.add(log.at(index), !firsts[index - 1]);
    return recount;
}

}  // namespace logvane
