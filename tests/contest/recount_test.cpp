// The contest rules on records alone: duplicates by trimmed call on any band, multipliers only
// from contacts that count, and a section outside the table counting the contact but no
// multiplier.
#include "contest/recount.h"

#include <gtest/gtest.h>

#include "support/records.h"

namespace logvane {
namespace {

constexpr auto record = testing::makeRecord;

TEST(Recount, CountsEachContactByTheRules) {
    SectionTable table;
    table.load();
    table.markWorked(table.findSection("IL"));  // flags the caller had are not taken over
    LogRecount recount(table);
    struct Case {
        const char* call;
        const char* section;
        bool duplicate, newMultiplier;
    } cases[] = {
        {"K1ABC", "CT", false, true},     {"W1AW", "CT", false, false},  // a section a second time
        {" K1ABC", "EMA", true, false},    // a duplicate works no section
        {"N0AX", "Invali", false, false},  // counts, but names no section
        {"N0AY", "EMA", false, true},     {"KH6XX", "IL", false, true},
    };
    for (const Case& c : cases) {
        const CountedContact counted =
            recount.add(record("*7", "", "2130", "0001", "A", c.call, "72", c.section));
        EXPECT_EQ(counted.duplicate, c.duplicate) << c.call;
        EXPECT_EQ(counted.newMultiplier, c.newMultiplier) << c.call;
    }
    EXPECT_EQ(recount.contacts(), 6);
    EXPECT_EQ(recount.duplicates(), 1);
    EXPECT_EQ(recount.validQsoCount(), 5);
    EXPECT_EQ(recount.multiplierCount(), 3);
    EXPECT_EQ(recount.score(), 30);
    const SectionTable& worked = recount.sections();
    for (const char* s : {"CT", "EMA", "IL"})
        EXPECT_EQ(worked.at(worked.findSection(s)).worked, -1) << s;
    EXPECT_EQ(worked.at(worked.findSection("ME")).worked, 0);
}

TEST(Recount, EditedLogCountsAgainFromItsRecords) {
    SectionTable table;
    table.load();
    QsoLog log;
    log.append(record("*7", "", "2130", "0001", "A", "K1ABC", "72", "CT"));
    log.append(record("", "", "2131", "0002", "A", "K1ABC", "72", "ME"));
    EXPECT_EQ(recountLog(log, table).validQsoCount(), 1);
    // The first contact's call corrected: the second is no longer a duplicate and counts, and
    // its index moves in the call index.
    log.replace(1, record("*7", "", "2130", "0001", "A", "K1ABD", "72", "CT"));
    const LogRecount after = recountLog(log, table);
    EXPECT_EQ(after.validQsoCount(), 2);
    EXPECT_EQ(after.multiplierCount(), 2);
    EXPECT_EQ(log.firstWithCall("K1ABC"), 2u);
    EXPECT_EQ(log.firstWithCall("K1ABD"), 1u);
    log.removeLast();
    EXPECT_EQ(log.firstWithCall("K1ABC"), 0u);
    EXPECT_EQ(recountLog(log, table).multiplierCount(), 1);
}

}  // namespace
}  // namespace logvane
