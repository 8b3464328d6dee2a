// The running program's figures against the summary the export makes of the same log: both
// must read the runs, the off periods, the limit and the bands alike.
#include <gtest/gtest.h>

#include "contest/contest_figures.h"
#include "export/summary.h"
#include "export_fixture.h"

namespace logvane {
namespace {

using testing::logLine;

// Reads each fixture log in two ways and compares the results: the exporter sees all lines at
// once, while ContestFigures takes one record at a time, as during a contest. Operating minutes,
// minutes left, contacts per band and the moment the limit is reached must agree. The expected
// values are taken from the exporter, not written down here, so the test proves agreement between
// the two and not that either is right.
struct FixtureLog {
    const char* name;
    std::vector<std::string> lines;
};

// The logs are picked for places where the two readings could part. In the third, 24 hours from
// 2100 end at 2100 the next day, between the contacts at 1200 and 2200, so the limit falls where
// no line marks it.
const FixtureLog kLogs[] = {
    {"one run through midnight UTC",
     {logLine("*3.5", "+2105", "2105", "0001", "A", "W1AA", "11", "CT"),
      logLine("", "", "2359", "0002", "A", "W2BB", "12", "ENY"),
      logLine("*7", "", "0000", "0003", "A", "W3CC", "13", "EPA"),
      logLine("", "", "0130", "0004", "A", "W4DD", "14", "GA")}},
    {"short and long off periods, a run the program did not quit, the second day",
     {logLine("*14", "+2100", "2100", "0001", "A", "W1AA", "11", "CT"),
      logLine("", "-0100", "0100", "0002", "A", "W2BB", "12", "ENY"),
      logLine("", "+0115", "0115", "0003", "A", "W3CC", "13", "EPA"),
      logLine("*21", "", "0500", "0004", "A", "W4DD", "14", "GA"),
      logLine("", "+0800", "0800", "0005", "A", "W5EE", "15", "AR"),
      logLine("", "", "2100", "0006", "A", "W6FF", "16", "SF"),
      logLine("*28", "-0230", "0230", "0007", "A", "W7GG", "17", "AZ")}},
    {"the 24 hours run out in the middle of a run",
     {logLine("*3.5", "+2100", "2100", "0001", "A", "W1AA", "11", "CT"),
      logLine("", "", "1200", "0002", "A", "W2BB", "12", "ENY"),
      logLine("", "", "2200", "0003", "A", "W3CC", "13", "EPA"),
      logLine("", "-2300", "2300", "0004", "A", "W4DD", "14", "GA")}},
    {"no band mark at first, a 2400 stamp and one that is no time",
     {logLine("", "+2300", "2300", "0001", "A", "W1AA", "11", "CT"),
      logLine("", "", "2400", "0002", "A", "W2BB", "12", "ENY"),
      logLine("*1.8", "", "12:3", "0003", "A", "W3CC", "13", "EPA"),
      logLine("", "-0045", "0045", "0004", "A", "W4DD", "14", "GA")}},
    {"a one-contact run whose mark the quit replaced",
     {logLine("*80", "+2100", "2100", "0001", "A", "W1AA", "11", "CT"),
      logLine("", "-2200", "2200", "0002", "A", "W2BB", "12", "ENY")}},
};

TEST(LiveFigures, AgreeWithTheExportSummary) {
    for (const FixtureLog& fixture : kLogs) {
        SCOPED_TRACE(fixture.name);
        const ExportLog log =
            buildExportLog("LOG", fixture.lines, StateFileItems{}, sectionTableFor(kSections1990),
                           *parseIsoDate("2026-11-07"));
        const OperatingTime time = operatingTime(log);
        ContestFigures figures;
        std::array<long long, 6> bands{};
        // Records must go in log order, since marks and the passing of midnight only make sense
        // after the lines above them.
        for (std::size_t i = 0; i < fixture.lines.size(); ++i) {
            figures.add(parseLogLine(fixture.lines[i]).record);
            // Counts by the band the exporter settled on. In the fourth log the first two lines
            // have no mark and go on band 0, from the "*1.8" below them, so the live figures have
            // to move them there too.
            ++bands[static_cast<std::size_t>(log.contacts[i].band)];
        }
        // Read at the latest contact's own minute, the open run ends where the export ends it.
        const PlacedMoment& last = log.contacts.back().when;
        // at() takes a minute of the day: the first log ends at 0130, which is 90.
        const FiguresNow now = figures.at(last.hour * 60 + last.minute);
        EXPECT_EQ(now.onMinutes, time.minutes);
        // Minutes left stop at 0 once the operating time passes the limit.
        EXPECT_EQ(now.leftMinutes, std::max(0LL, kOperatingLimitMinutes - time.minutes));
        EXPECT_EQ(now.bands, bands);
        // A negative value means the limit was not reached, and there is then no moment to
        // compare.
        if (time.limitReachedAt >= 0) {
            EXPECT_EQ(now.limitAt, time.limitReachedAt);
        }
        EXPECT_EQ(now.limitUsed(), time.minutes >= kOperatingLimitMinutes);
    }
}

}  // namespace
}  // namespace logvane
