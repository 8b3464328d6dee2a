// Runs from the "+" and "-" marks, the off periods between them, and the operating time
// against the 24-hour limit.
#include <gtest/gtest.h>

#include "export/summary.h"
#include "export_fixture.h"

namespace logvane {
namespace {

using testing::logLine;

// Small logs built from lines in memory become an ExportLog, which operatingTime splits into runs
// and off periods and formatSummary prints as text. The tests put their minutes on the edges: a
// missing mark, a break of 29 or 30 minutes, a total past 24 hours, no contacts. A run lasts from
// its first contact to its last, so a run of one contact has 0 minutes. Two tests share kFourRuns,
// so a change to its lines alters both the expected runs and the expected summary text.
ExportLog exportOf(const std::vector<std::string>& lines) {
    StateFileItems own;
    own.ownCall = "K9OP";
    // The lines carry a clock time but no date, so this date gives the first contact its day;
    // contacts after midnight then fall on 2026-11-08.
    return buildExportLog("LOG", lines, own, sectionTableFor(kSections1990),
                          *parseIsoDate("2026-11-07"));
}

// Four runs: an orderly quit, one the program did not quit (a "+" follows it), a third, and
// a one-contact run whose "+" the quit replaced by "-".
const std::vector<std::string> kFourRuns = {
    logLine("*3.5", "+2100", "2100", "0001", "A", "W1AA", "11", "CT"),
    logLine("", "", "2300", "0002", "A", "W1AA", "11", "CT"),
    logLine("", "-0100", "0100", "0003", "A", "W2BB", "12", "ENY"),
    logLine("", "+0110", "0110", "0004", "A", "W3CC", "13", "EPA"),
    logLine("", "", "0500", "0005", "A", "W4DD", "14", "GA"),
    logLine("", "+0600", "0600", "0006", "A", "W5EE", "15", "AR"),
    logLine("", "-1000", "1000", "0007", "A", "W6FF", "16", "SF"),
    logLine("", "-1200", "1200", "0008", "A", "W7GG", "17", "AZ"),
};

TEST(OperatingTime, RunsAndOffPeriodsFromTheMarks) {
    const OperatingTime time = operatingTime(exportOf(kFourRuns));
    struct Expected {
        std::size_t first, last;
        bool startMarked, endMarked;
        long long minutes;
    };
    // Contact 4 has no mark, and the "+" on contact 5 closes its run with endMarked false. Contact
    // 7 has a "-" right after the "-" of contact 6, so it both opens a run, with startMarked
    // false, and ends it.
    const Expected runs[] = {{0, 2, true, true, 240},
                             {3, 4, true, false, 230},
                             {5, 6, true, true, 240},
                             {7, 7, false, true, 0}};
    // A wrong count stops the test here, before the loop could index past the end of the vector.
    ASSERT_EQ(time.runs.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k + 1);
        EXPECT_EQ(time.runs[k].first, runs[k].first);
        EXPECT_EQ(time.runs[k].last, runs[k].last);
        EXPECT_EQ(time.runs[k].startMarked, runs[k].startMarked);
        EXPECT_EQ(time.runs[k].endMarked, runs[k].endMarked);
        EXPECT_EQ(time.runs[k].minutes, runs[k].minutes);
    }
    // Off periods lie between neighbouring runs, so four runs give three: 0100 to 0110, 0500 to
    // 0600 and 1000 to 1200.
    ASSERT_EQ(time.offPeriods.size(), 3u);
    EXPECT_EQ(time.offPeriods[0].minutes, 10);
    EXPECT_TRUE(time.offPeriods[0].tooShort);
    EXPECT_EQ(time.offPeriods[1].minutes, 60);
    EXPECT_FALSE(time.offPeriods[1].tooShort);
    EXPECT_EQ(time.offPeriods[2].minutes, 120);
    // An off period under 30 minutes is no off period: its 10 minutes count as operating.
    EXPECT_EQ(time.minutes, 240 + 10 + 230 + 240 + 0);
}

// The boundary belongs to the off period: 2130 to 2200 is 30 minutes and counts as off, 2229 to
// 2258 is 29 and does not.
TEST(OperatingTime, ExactlyThirtyMinutesIsAnOffPeriod) {
    const OperatingTime time = operatingTime(exportOf({
        logLine("*3.5", "+2100", "2100", "0001", "A", "W1AA", "11", "CT"),
        logLine("", "-2130", "2130", "0002", "A", "W2BB", "12", "ENY"),
        logLine("", "+2200", "2200", "0003", "A", "W3CC", "13", "EPA"),
        logLine("", "", "2229", "0004", "A", "W4DD", "14", "GA"),
        logLine("", "+2258", "2258", "0005", "A", "W5EE", "15", "AR"),
    }));
    ASSERT_EQ(time.offPeriods.size(), 2u);
    EXPECT_FALSE(time.offPeriods[0].tooShort);
    EXPECT_TRUE(time.offPeriods[1].tooShort);
    // A run of 30, a run of 29, the short break of 29 added back and a last run of one contact: 88
    // minutes.
    EXPECT_EQ(time.minutes, 30 + 29 + 29 + 0);
}

TEST(OperatingTime, SummaryText) {
    // W1AA appears twice, which leaves 7 valid contacts in 7 sections, and 7 x 2 x 7 gives the
    // score of 98.
    EXPECT_EQ(formatSummary("LOG", exportOf(kFourRuns), *parseIsoDate("2026-11-07")),
              "Log LOG: ARRL Sweepstakes from 2026-11-07 2100 to 2026-11-09 0300 UTC\n"
              "\n"
              "Contacts           8\n"
              "Duplicates         1\n"
              "Valid contacts     7\n"
              "Multipliers        7\n"
              "Score             98\n"
              "\n"
              "Runs\n"
              "   1  2026-11-07 2100 to 2026-11-08 0100   4:00      3 contacts\n"
              "   2  2026-11-08 0110 to 2026-11-08 0500   3:50      2 contacts, no \"-\" mark "
              "at its end\n"
              "   3  2026-11-08 0600 to 2026-11-08 1000   4:00      2 contacts\n"
              "   4  2026-11-08 1200 to 2026-11-08 1200   0:00      1 contact, no \"+\" mark at "
              "its start\n"
              "\n"
              "Off periods\n"
              "      2026-11-08 0100 to 2026-11-08 0110   0:10  SHORTER THAN 30 MINUTES: "
              "counted as operating time\n"
              "      2026-11-08 0500 to 2026-11-08 0600   1:00\n"
              "      2026-11-08 1000 to 2026-11-08 1200   2:00\n"
              "\n"
              "Operating time 12:00 of the 24:00 allowed (12:00 left)\n");
}

TEST(OperatingTime, OverTheLimitIsSaid) {
    // The 1200 contact puts the last one on the second day; straight after 2100, a bare 2200 would
    // be only an hour later.
    const ExportLog log = exportOf({
        logLine("*3.5", "+2100", "2100", "0001", "A", "W1AA", "11", "CT"),
        logLine("", "", "1200", "0002", "A", "W2BB", "12", "ENY"),
        logLine("", "-2200", "2200", "0003", "A", "W3CC", "13", "EPA"),
    });
    EXPECT_EQ(operatingTime(log).minutes, 25 * 60);
    // The 24 hours ran out in the middle of the run, at 2100 on the second day.
    EXPECT_EQ(operatingTime(log).limitReachedAt, 24 * 60);
    const std::string text = formatSummary("LOG", log, *parseIsoDate("2026-11-07"));
    EXPECT_NE(text.find("Operating time 25:00 of the 24:00 allowed: 1:00 OVER THE LIMIT\n"),
              std::string::npos)
        << text;
}

TEST(OperatingTime, LimitReachedInsideAShortOffPeriod) {
    // 23:50 of runs, then a 20-minute break that counts as operating: the limit falls 10
    // minutes into it.
    const OperatingTime time = operatingTime(exportOf({
        logLine("*3.5", "+2100", "2100", "0001", "A", "W1AA", "11", "CT"),
        logLine("", "-2050", "2050", "0002", "A", "W2BB", "12", "ENY"),
        logLine("", "+2110", "2110", "0003", "A", "W3CC", "13", "EPA"),
    }));
    // The first run gives 1430 minutes, the break 20 and the last contact 0, together 1450.
    EXPECT_EQ(time.minutes, 24 * 60 + 10);
    EXPECT_EQ(time.limitReachedAt, 23 * 60 + 50 + 10);
}

TEST(OperatingTime, EmptyLogHasNoRuns) {
    const OperatingTime time = operatingTime(exportOf({}));
    EXPECT_TRUE(time.runs.empty());
    EXPECT_EQ(time.minutes, 0);
    // -1 stands for a limit that was not reached, since 0 is a real minute, the start of the
    // contest.
    EXPECT_EQ(time.limitReachedAt, -1);
}

}  // namespace
}  // namespace logvane
