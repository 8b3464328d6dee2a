#include "contest/recount.h"

#include <utility>

namespace logvane {

LogRecount::LogRecount(SectionTable sections) : sections_(std::move(sections)) {
    sections_.markAllNeeded();
}

CountedContact LogRecount::add(const QsoRecord& record) {
    CountedContact counted;
    ++contacts_;
    counted.sectionRow = sections_.findSection(record.section());
    counted.duplicate = !calls_.insert(trim(record.callsign())).second;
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
    for (const QsoRecord& record : log.records()) recount.add(record);
    return recount;
}

}  // namespace logvane
