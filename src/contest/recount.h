#pragma once
// The contest rules applied to the records alone, in log order: which contacts are duplicates,
// which sections they work, and the counts and score that follow. The program after a change
// to the log and the exporter both count this way, so they can never disagree.

#include <cstddef>
#include <string>
#include <unordered_set>

#include "contest/log_model.h"

namespace logvane {

// What the rules made of one record.
struct CountedContact {
    bool duplicate = false;      // an earlier record has the same trimmed call sign
    std::size_t sectionRow = 0;  // the section's row in the table, 0 when it names none
    bool newMultiplier = false;  // it counted and its section was worked here first
};

class LogRecount {
  public:
    // Counts against `sections`, whose worked flags are cleared first.
    explicit LogRecount(SectionTable sections);

    // Counts the next record in log order. A duplicate counts nothing; any other contact is
    // valid and adds a multiplier when its section is in the table and not yet worked.
    CountedContact add(const QsoRecord& record);
    // The same when the caller already knows whether it is a duplicate (from a log's index).
    CountedContact add(const QsoRecord& record, bool duplicate);

    long long contacts() const { return contacts_; }
    long long duplicates() const { return contacts_ - validQsoCount_; }
    long long validQsoCount() const { return validQsoCount_; }
    long long multiplierCount() const { return multiplierCount_; }
    long long score() const { return 2 * validQsoCount_ * multiplierCount_; }
    // The table with the sections worked by the contacts that counted.
    const SectionTable& sections() const { return sections_; }

  private:
    SectionTable sections_;
    std::unordered_set<std::string> calls_;
    long long contacts_ = 0, validQsoCount_ = 0, multiplierCount_ = 0;
};

// Recounts the whole log against `sections`, its duplicates taken from the log's call index.
LogRecount recountLog(const QsoLog& log, const SectionTable& sections);

}  // namespace logvane
