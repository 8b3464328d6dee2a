// The score recounted from the log lines, and the band each line is put on.
#include "export/export_log.h"

#include <gtest/gtest.h>

#include "export_fixture.h"

namespace logvane {
namespace {

using testing::logLine;

// Builds an ExportLog straight from log lines, with no files involved, and checks the recounted
// score, the band given to each contact and the wording of the notes. The helper takes one name
// for both the rules and the section list, so a test can score the same lines under "1990" and
// "current". It passes empty state items, so the figures come from the lines alone; the last test
// sets a state beside the result and asks claimedDifference() to explain the gap.
ExportLog exportOf(const std::vector<std::string>& lines, const std::string& sections) {
    return buildExportLog("LOG", lines, StateFileItems{},
                          sectionTableFor(*contestRules(sections, sections).sections),
                          *parseIsoDate("2026-11-07"));
}

TEST(ExportRecount, DuplicatesByTrimmedCallAndSectionsOfTheChosenList) {
    // Six lines hold five valid contacts, as the leading space does not make the second K1ABC a
    // new call. Its EMA adds no multiplier either.
    const std::vector<std::string> lines = {
        logLine("*3.5", "+2130", "2130", "0001", "A", "K1ABC", "72", "CT"),
        logLine("", "", "2131", "0002", "A", " K1ABC", "72", "EMA"),  // a duplicate all the same
        logLine("", "", "2132", "0003", "B", "W0ZZ", "99", "MIN"),    // 1990 only
        logLine("", "", "2133", "0004", "B", "W0YY", "99", "MN"),     // current only
        logLine("", "", "2134", "0005", "B", "VE3AA", "99", "ONE"),   // current only
        logLine("", "", "2135", "0006", "B", "W1ZZ", "99", "CT"),     // worked before
    };
    struct Expected {
        const char* sections;
        long long valid, multipliers, score;
    };
    // A section outside the chosen list costs the multiplier but not the contact. The 1990 list
    // counts CT and MIN, 5 * 2 * 2 = 20; the current one counts CT, MN and ONE, 5 * 3 * 2 = 30.
    for (const Expected& e : {Expected{"1990", 5, 2, 20}, Expected{"current", 5, 3, 30}}) {
        SCOPED_TRACE(e.sections);
        const ExportLog log = exportOf(lines, e.sections);
        EXPECT_EQ(log.duplicates, 1);
        // A duplicate keeps its place in `contacts`, so an index there matches the index of the
        // log line.
        EXPECT_TRUE(log.contacts[1].duplicate);
        EXPECT_EQ(log.validQsoCount, e.valid);
        EXPECT_EQ(log.multiplierCount, e.multipliers);
        EXPECT_EQ(log.score, e.score);
    }
}

TEST(ExportBands, LatestMarkAtOrBeforeEachLine) {
    const ExportLog log = exportOf(
        {
            logLine("", "+2130", "2130", "0001", "A", "W1AA", "11", "CT"),
            logLine("", "", "2131", "0002", "A", "W2BB", "12", "ENY"),
            logLine("*21", "", "2132", "0003", "A", "W3CC", "13", "EPA"),
            logLine("*50", "", "2133", "0004", "A", "W4DD", "14", "GA"),
            logLine("*1.8", "", "2134", "0005", "A", "W5EE", "15", "AR"),
        },
        "1990");
    std::vector<int> bands;
    for (const ExportContact& c : log.contacts) bands.push_back(c.band);
    EXPECT_EQ(bands, (std::vector<int>{4, 4, 4, 4, 0}));
    EXPECT_EQ(log.notes, (std::vector<std::string>{
                             "LOG lines 1 to 2: have no band mark before them; put on 21 MHz, "
                             "the band of the first mark below",
                             "LOG line 4: band mark \"*50\" names no band; the band above it is "
                             "kept"}));
}

TEST(ExportBands, ALogWithoutAnyMarkIsOnEightyMetres) {
    const ExportLog log =
        exportOf({logLine("", "+2130", "2130", "0001", "A", "W1AA", "11", "CT")}, "1990");
    EXPECT_EQ(log.contacts[0].band, 1);
    EXPECT_EQ(log.notes, (std::vector<std::string>{"LOG line 1: has no band mark before it; put "
                                                   "on 3.5 MHz, as the log has no band mark"}));
}

TEST(ExportRecount, StateFileWrittenBeforeTheLastLineIsNamedAsTheCause) {
    StateFileItems state;
    state.nextSerial = 1;  // the commit of line 1 stopped between its two writes
    const ExportLog log =
        exportOf({logLine("*3.5", "+2130", "2130", "0001", "A", "W1AA", "11", "CT")}, "1990");
    EXPECT_EQ(claimedDifference("LOG.DAT", state, log),
              "LOG.DAT claims valid contacts 0, multipliers 0, score 0; the log lines give valid "
              "contacts 1, multipliers 1, score 2, and the export uses these (the state file was "
              "written before the last line of the log)");
    // Once the three figures agree nothing is reported, even though nextSerial is still 1: a stale
    // serial explains a difference but is not one itself.
    state.validQsoCount = state.multiplierCount = 1;
    state.score = 2;
    EXPECT_EQ(claimedDifference("LOG.DAT", state, log), "");
}

}  // namespace
}  // namespace logvane
