// The report's own figures: the best windows as the live rate reads them, the hours, the
// section grid and text from the log made safe for HTML.
#include "export/report.h"

#include <gtest/gtest.h>

#include <random>

#include "contest/contest_figures.h"
#include "export/summary.h"
#include "export_fixture.h"

namespace logvane {
namespace {

using testing::logLine;

// Checks the figures behind the HTML report, and the page itself, on logs built in memory.
// exportLogOf turns lines into an ExportLog, reportFigures derives the figures from it and
// formatReport writes the page. One test feeds random logs to ContestFigures contact by contact,
// so that report and live rates must agree; the others compare with figures worked out by hand.
// This date serves both to build the logs and to write the page, so both count from the same
// start.
const Date kStart = *parseIsoDate("2026-11-07");

ExportLog exportLogOf(const std::vector<std::string>& lines, const std::string& sections = "1990") {
    return buildExportLog("LOG", lines, StateFileItems{},
                          sectionTableFor(*contestRules(sections, sections).sections), kStart);
}

// Adds the start's minute of the day and wraps at midnight: with a 2100 start, minute 200 is 1260
// + 200 = 1460, less 1440 leaves 20, written "0020".
std::string stamp(long long sinceStart) {
    const long long day = (sinceStart + kContestStartMinuteOfDay) % (24 * 60);
    char text[8];
    std::snprintf(text, sizeof text, "%02lld%02lld", day / 60, day % 60);
    return text;
}

// The best windows are the highest the running program's rates were at any contact: the page
// and the screen read the same minutes.
TEST(Report, BestWindowsAreTheHighestLiveRates) {
    // The fixed seed draws the same logs on each run, so a failure comes back under the same trial
    // number.
    std::mt19937 random(7);
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<std::string> lines;
        long long minute = 0;
        const int count = 1 + static_cast<int>(random() % 400);
        for (int n = 0; n < count; ++n) {
            // Bursts, lulls, several contacts in one minute and long gaps.
            const unsigned kind = random() % 10;
            // Half of the kinds stay in the same minute, three in ten move on 1 to 6 minutes and
            // two in ten 30 to 229. No gap reaches 24 hours, so a clock time without a date still
            // places the contact.
            minute += kind < 5 ? 0 : kind < 8 ? 1 + random() % 6 : 30 + random() % 200;
            lines.push_back(logLine(n == 0 ? "*14" : "", n == 0 ? "+" + stamp(minute) : "",
                                    stamp(minute), "1", "A", "W" + std::to_string(n), "71", "CT"));
        }
        const ExportLog log = exportLogOf(lines);
        const ReportFigures f = reportFigures(log, sectionTableFor(kSections1990));
        ContestFigures live;
        long long best60 = 0, best10 = 0;
        for (const ExportContact& contact : log.contacts) {
            live.add(contact.record);
            // The rates are read right after the add, at the contact's own minute. When several
            // contacts share a minute, the last of them sees the full count.
            const FiguresNow now = live.at(contact.when.hour * 60 + contact.when.minute);
            best60 = std::max(best60, now.rate60);
            best10 = std::max(best10, now.rate10);
        }
        EXPECT_EQ(f.best60.contacts, best60);
        // The 10-minute rate is scaled to an hour: 7 contacts in the window read as 42.
        EXPECT_EQ(f.best10.contacts * 6, best10);
    }
}

TEST(Report, WindowsOfEdgeCases) {
    struct Case {
        const char* name;
        std::vector<long long> minutes;
        long long length, contacts, endMinute;
    };
    // A window of 60 holds its end minute and the 59 before it, so 0 and 59 fit and 0 and 60 do
    // not. Of equal windows the earliest is kept, and an empty log has the end minute -1.
    const Case cases[] = {
        {"empty log", {}, 60, 0, -1},
        {"one contact", {5}, 60, 1, 5},
        {"59 minutes apart are in one hour", {0, 59}, 60, 2, 59},
        {"60 minutes apart are not", {0, 60}, 60, 1, 0},
        {"the first of equal windows", {0, 1, 100, 101}, 10, 2, 1},
        {"a later busier window", {0, 20, 21, 22, 200}, 10, 3, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TimedContact> timed;
        for (long long m : c.minutes) timed.push_back({m, ' '});
        const BestWindow best = bestWindow(timed, c.length);
        EXPECT_EQ(best.contacts, c.contacts);
        EXPECT_EQ(best.endMinute, c.endMinute);
    }
}

TEST(Report, HoursSectionsAndRunningScore) {
    const ExportLog log = exportLogOf({
        logLine("*14", "+2100", "2100", "1", "A", "W1AA", "71", "CT"),
        logLine("", "", "2159", "2", "A", "W2BB", "72", "ENY"),
        logLine("*7", "", "2200", "3", "A", "W1AA", "71", "CT"),  // a duplicate
        logLine("", "", "2230", "4", "A", "W3CC", "73", "CT"),
        logLine("", "", "1200", "5", "A", "W5EE", "75", "ENY"),
        // Placed after the 30 hours: an hour row of its own, not dropped.
        logLine("*28", "-0400", "0400", "6", "A", "W4DD", "74", "GA"),
    });
    const ReportFigures f = reportFigures(log, sectionTableFor(kSections1990));
    // Hours without contacts keep their rows: from 2100 to 0400 on the third day is 31 hours, so
    // the last row is index 31.
    ASSERT_EQ(f.hourBands.size(), 32u);
    EXPECT_EQ(f.hourBands[0][3], 2);
    // The duplicate at 2200 counts here beside the contact at 2230, because the hour rows take in
    // contacts that score nothing.
    EXPECT_EQ(f.hourBands[1][2], 2);
    EXPECT_EQ(f.hourBands[15][2], 1);
    EXPECT_EQ(f.hourBands[31][5], 1);
    // Valid contacts x 2 x sections after each contact: 1x2x1, 2x2x2, no change for the duplicate,
    // 3x2x2 and 4x2x2 with no new section, then 5x2x3 with GA.
    EXPECT_EQ(f.runningScore, (std::vector<long long>{2, 8, 8, 12, 16, 30}));
    EXPECT_EQ(f.runningScore.back(), log.score);
    long long worked = 0;
    for (const SectionFirst& s : f.sections) {
        if (!s.worked) continue;
        ++worked;
        // CT was worked again later on 7 MHz, but its entry must keep the first contact, index 0,
        // and that contact's band.
        if (s.abbrev == "CT") {
            EXPECT_EQ(s.contact, 0u);
            EXPECT_EQ(s.band, 3);
        }
        if (s.abbrev == "GA") {
            EXPECT_EQ(s.band, 5);
        }
    }
    EXPECT_EQ(worked, log.multiplierCount);
}

TEST(Report, TextFromTheLogIsEscaped) {
    EXPECT_EQ(escapeHtml("<a href=\"x\">&'"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;");
    // Two control bytes and a byte that cannot occur in UTF-8 each become one replacement
    // character.
    EXPECT_EQ(escapeHtml(std::string("A\x01\x1b") + "\xff"), "A&#xFFFD;&#xFFFD;&#xFFFD;");

    const ExportLog log = exportLogOf({
        logLine("*14", "+2100", "2100", "1", "A", "<b>&\"", "71", "CT"),
        logLine("", "-2101", "2101", "2", "A", "W2BB", "72", "<i>"),
    });
    const std::string page = formatReport("LOG<&>", log, sectionTableFor(kSections1990), kStart);
    // The page's own markup must not hold these strings either, so a plain b or i tag added to the
    // report would fail here.
    for (const char* raw : {"<b>", "<i>", "LOG<&>", "&\""})
        EXPECT_EQ(page.find(raw), std::string::npos) << raw;
    EXPECT_NE(page.find("&lt;b&gt;&amp;&quot;"), std::string::npos);
    EXPECT_NE(page.find("LOG&lt;&amp;&gt;"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
}

}  // namespace
}  // namespace logvane
