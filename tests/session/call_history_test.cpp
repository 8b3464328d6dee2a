// The call history on the entry line: shown on row 15 while the call is typed, never typed into
// the line; at Enter only the check and section the line lacks are taken, and shown on the
// (Y/N) line before Y logs them.
#include "contest/call_history.h"

#include <gtest/gtest.h>

#include <string>

#include "run_fixture.h"

namespace logvane {
namespace {

using testing::ContestRun;
using testing::kNewLogSetup;
using testing::logLine;

std::shared_ptr<const CallHistory> historyOf(const std::string& text) {
    SectionTable sections;
    sections.load();
    return std::make_shared<const CallHistory>(CallHistory::fromText(text, sections).history);
}

const std::string kHistory =
    "!!Order!!,Call,CK,Sect,UserText\nW1AW,72,CT,Hiram\nK1ZZ,,EMA\nN5XX,99,XX\n";

void withHistory(ContestRun& r, bool fill = true) {
    r.options.history = historyOf(kHistory);
    r.options.historyFill = fill;
}

std::string logged(const std::string& number, const std::string& precedence,
                   const std::string& call, const std::string& check, const std::string& section) {
    return logLine("*3.5", "+0330", "0330", number, precedence, call, check, section);
}

TEST(CallHistoryEntry, RowFifteenShowsTheEntryWhileTheLineHoldsOnlyWhatWasTyped) {
    ContestRun r;
    withHistory(r);
    ScreenModel seen;
    r.watch = [&](const ScreenModel& screen) { seen = screen; };
    r.run("test 6", std::string(kNewLogSetup) + "5 a w1aw");
    EXPECT_EQ(r.text(14, 32, 18), "Rcvd: # 5 A W1AW_ ") << r.dump();
    EXPECT_EQ(r.text(15, 1, 25), " History: 72 CT  Hiram   ") << r.dump();
    EXPECT_EQ(seen.colour(15, 2), kHistoryColour);
    // A call the history does not know blanks the row again.
    ContestRun other;
    withHistory(other);
    other.run("test 6", std::string(kNewLogSetup) + "5 a w1aw<bs>x");
    EXPECT_EQ(other.text(15, 1, 80), std::string(80, ' ')) << other.dump();
}

TEST(CallHistoryEntry, WorkedBeforeWinsTheRow) {
    ContestRun r;
    withHistory(r);
    r.run("test 6", std::string(kNewLogSetup) + "5 a w1aw 11 nh<ret>y" + "6 b w1aw");
    EXPECT_EQ(r.text(15, 2, 22), "Worked before as 0001:") << r.dump();
}

TEST(CallHistoryEntry, EnterFillsOnlyWhatTheLineLacksAndShowsIt) {
    struct Case {
        const char* typed;
        const char* confirmLine;  // row 14 from column 32, up to the "(Y/N) _"
        std::string log;
    };
    const Case cases[] = {
        // Both missing: both filled, shown after the typed text in the history colour.
        {"5 a w1aw", "Rcvd: # 5 A W1AW  72 CT (Y/N) _", logged("0005", "A", "W1AW", "72", "CT")},
        // The section typed: only the check is filled.
        {"5 a w1aw nh", "Rcvd: # 5 A W1AW NH  72 (Y/N) _", logged("0005", "A", "W1AW", "72", "NH")},
        // Both typed, and different: typed wins, nothing is shown.
        {"5 a w1aw 11 nh", "Rcvd: # 5 A W1AW 11 NH  (Y/N) _",
         logged("0005", "A", "W1AW", "11", "NH")},
        // An entry without a check fills only the section.
        {"5 a k1zz 33", "Rcvd: # 5 A K1ZZ 33  EMA (Y/N) _",
         logged("0005", "A", "K1ZZ", "33", "EMA")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ContestRun r;
        withHistory(r);
        ScreenModel confirm;
        r.watch = [&](const ScreenModel& screen) {
            if (screen.text(14, 32, 48).find("(Y/N) _") != std::string::npos) confirm = screen;
        };
        r.run("test 6", std::string(kNewLogSetup) + c.typed + "<ret>y");
        ASSERT_EQ(r.commits.size(), 1u) << r.dump();
        EXPECT_EQ(r.commits[0].log, c.log);
        const std::string expected = c.confirmLine;
        EXPECT_EQ(confirm.text(14, 32, static_cast<int>(expected.size())), expected);
        const std::size_t filled = expected.find("  ") + 2;
        if (expected.substr(filled, 1) != "(") {
            EXPECT_EQ(confirm.colour(14, 32 + static_cast<int>(filled)), kHistoryColour);
        }
    }
}

TEST(CallHistoryEntry, NumberAndPrecedenceAreNeverFilled) {
    // The history knows W1AW, but the missing number and precedence are still asked for.
    ContestRun r;
    withHistory(r);
    r.run("test 6", std::string(kNewLogSetup) + "w1aw<ret>y" + "5<ret>" + "a<ret>");
    ASSERT_EQ(r.commits.size(), 1u) << r.dump();
    EXPECT_EQ(r.commits[0].log, logged("0005", "A", "W1AW", "72", "CT"));
}

TEST(CallHistoryEntry, WithFillOffTheEntryIsOnlyShown) {
    ContestRun r;
    withHistory(r, false);
    bool shown = false;
    r.watch = [&](const ScreenModel& screen) {
        shown |= screen.text(15, 2, 15) == "History: 72 CT ";
    };
    r.run("test 6", std::string(kNewLogSetup) + "5 a w1aw<ret>y" + "72<ret>" + "ct<ret>");
    EXPECT_TRUE(shown);
    ASSERT_EQ(r.commits.size(), 1u) << r.dump();
    EXPECT_EQ(r.commits[0].log, logged("0005", "A", "W1AW", "72", "CT"));
}

TEST(CallHistoryEntry, NAfterAFillLeavesNothingBehind) {
    // With enter_logs the line comes back as typed, without the filled fields.
    ContestRun r;
    withHistory(r);
    r.options.enterLogs = true;
    r.run("test 6", std::string(kNewLogSetup) + "5 a w1aw<ret>n");
    EXPECT_EQ(r.text(14, 32, 30), "Rcvd: # 5 A W1AW_" + std::string(13, ' ')) << r.dump();
}

TEST(CallHistoryEntry, TheLinesLeftOutAreSaidOnRowThirteenOnce) {
    ContestRun r;
    withHistory(r);
    r.options.historyBadLines = 3;
    int shown = 0;
    bool before = false;
    r.watch = [&](const ScreenModel& screen) {
        const bool now = screen.text(13, 1, 80).find("Call history: 3 lines could not be read") !=
                         std::string::npos;
        if (now && !before) ++shown;
        before = now;
    };
    r.run("test 6", std::string(kNewLogSetup) + "<wait 2100>" + "5 a w1aw<ret>y" + "6 b k1zz");
    EXPECT_EQ(shown, 1) << r.dump();
    ASSERT_EQ(r.commits.size(), 1u) << r.dump();
}

}  // namespace
}  // namespace logvane
