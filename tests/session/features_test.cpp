// Whole runs with the options of today's operators: --scp, --sections current, joined tokens.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run_fixture.h"
#include "screen/check_partial_row.h"
#include "session/options.h"
#include "support/faulty_file_system.h"

namespace logvane {
namespace {

using testing::ContestRun;
using testing::kNewLogSetup;
using testing::logLine;

constexpr const char* kList = "# test list\nK1ABC\nK1ABD\nK1AB/7\nW1AW\nn0ax\n";

bool onMainScreen(const ScreenModel& screen) { return screen.text(14, 2, 8) == "Send: # "; }

// Row 3 of the main screen as the operator saw it, one entry per change, trailing blanks cut.
struct RowThree {
    std::vector<std::string> shown;
    void see(const ScreenModel& screen) {
        if (!onMainScreen(screen)) return;
        std::string row = screen.text(3, 1, 80);
        row.erase(row.find_last_not_of(' ') + 1);
        if (shown.empty() || shown.back() != row) shown.push_back(row);
    }
};

TEST(CheckPartialRun, RowThreeFollowsTheCallBeingTyped) {
    ContestRun r;
    r.dir.write("calls.scp", kList);
    r.options = parseCommandLine({"--scp=calls.scp"}).run;
    RowThree row;
    int loggedColour = -1, listedColour = -1;
    r.watch = [&](const ScreenModel& screen) {
        row.see(screen);
        if (screen.text(3, 2, 12) == "K1ABD K1AB/7") {
            loggedColour = screen.colour(3, 2);
            listedColour = screen.colour(3, 8);
        }
    };
    std::string keys = kNewLogSetup;
    keys += "123 a k1abd 72 ct<ret>y";
    keys += "5 b k1ab<bs><bs>ab<ret>";
    r.run("test 6", keys);
    ASSERT_EQ(r.commits.size(), 1u) << r.dump();
    EXPECT_EQ(row.shown, (std::vector<std::string>{
                             "",
                             // First contact: the list only; then the whole call; then "72".
                             " K1AB/7 K1ABC K1ABD", " K1ABD", "",
                             // Second: the logged call first; "K1" is too short; the Enter.
                             " K1ABD K1AB/7 K1ABC", "", " K1ABD K1AB/7 K1ABC", ""}));
    EXPECT_EQ(loggedColour, 12);
    EXPECT_EQ(listedColour, 7);
    // The received line itself was not disturbed by the drawing on row 3.
    EXPECT_EQ(r.text(14, 32, 16), "Rcvd: # 5 B K1AB") << r.dump();
}

TEST(CheckPartialRun, MissingListIsSaidAndTheLogStillHelps) {
    ContestRun r;
    r.options = parseCommandLine({"--scp=missing.scp"}).run;
    bool saidMissing = false;
    r.watch = [&](const ScreenModel& screen) {
        saidMissing |= screen.text(23, 1, 73) ==
                           "Cannot read the check partial list missing.scp: No such file or "
                           "directory" &&
                       screen.text(24, 1, 28) == "Press any key to continue...";
    };
    // The blank, typed once the message is up, is the key that goes on without the list.
    std::string keys =
        std::string("x") + "k9op<ret>b<ret>55<ret>il<ret>" + "<wait 300> " + "80m<ret>";
    keys += std::string("123 a k1abd 72 ct<ret>y") + "5 b k1a";
    r.run("test 6", keys);
    EXPECT_TRUE(saidMissing) << r.dump();
    ASSERT_EQ(r.commits.size(), 1u) << r.dump();
    EXPECT_EQ(r.text(3, 2, 6), "K1ABD ") << r.dump();
    EXPECT_EQ(r.colour(3, 2), 12);
}

TEST(CheckPartialRun, KeysTypedBeforeTheMissingListMessageAreNotItsAnswer) {
    ContestRun r;
    r.options = parseCommandLine({"--scp=missing.scp"}).run;
    bool shown = false;
    r.watch = [&](const ScreenModel& screen) {
        shown |= screen.text(24, 1, 28) == "Press any key to continue...";
    };
    // The first digit of the band answer comes before the message; the blank after it.
    r.run("test 6", std::string("x") + "k9op<ret>b<ret>55<ret>il<ret>" + "8" + "<wait 300> " +
                        "0m<ret>" + "1 a k1abd 72 ct<ret>y");
    EXPECT_TRUE(shown);
    // Had the "8" closed the message, the band answer would have been "0M", refused.
    ASSERT_EQ(r.commits.size(), 1u) << r.dump();
    EXPECT_EQ(r.commits[0].log.substr(0, 4), "*3.5") << r.commits[0].log;
    EXPECT_EQ(r.text(11, 75, 3), "80M") << r.dump();
}

// Records the paths the program opens, passing every call on.
class OpenedPaths : public FaultyFileSystem {
  public:
    int open(const std::string& path, int flags, int mode) override {
        paths.push_back(path);
        return FaultyFileSystem::open(path, flags, mode);
    }
    std::vector<std::string> paths;
};

TEST(CheckPartialRun, WithoutAFileTheInstalledMasterListIsRead) {
    ContestRun r;
    OpenedPaths files;
    r.options = parseCommandLine({"--scp"}).run;
    r.options.files = &files;
    r.run("test 6", std::string("x") + "k9op<ret>b<ret>55<ret>il<ret>");
    EXPECT_NE(std::find(files.paths.begin(), files.paths.end(), kDefaultCheckPartialPath),
              files.paths.end());
}

TEST(CheckPartialRow, ShowsOnlyWholeCallsThatFitAndKeepsTheCursor) {
    testing::ScriptedConsole s;
    std::string text;
    for (char a = 'A'; a <= 'C'; ++a)
        for (char b = 'A'; b <= 'E'; ++b) text += std::string("K1AB") + a + b + "\n";
    const CheckPartial list = CheckPartial::fromText(text);
    QsoLog log;
    QsoRecord logged;
    logged.setCallsign("WA1ABC/7");
    log.append(logged);
    s.console.locate(14, 47);
    s.console.setColor(15, 0);
    showCheckPartial(s.console, "5 B 1AB", log, &list);
    // 8 + 10 x 7 = 78 columns exactly; the eleventh call of the list is left out whole.
    EXPECT_EQ(s.text(3, 1, 80),
              " WA1ABC/7 K1ABAA K1ABAB K1ABAC K1ABAD K1ABAE K1ABBA K1ABBB K1ABBC "
              "K1ABBD K1ABBE ");
    EXPECT_EQ(s.colour(3, 9), 12);
    EXPECT_EQ(s.colour(3, 11), 7);
    EXPECT_EQ(s.console.cursorRow(), 14);
    EXPECT_EQ(s.console.cursorColumn(), 47);
    EXPECT_EQ(s.console.foreground(), 7);
    showCheckPartial(s.console, "5 B 1A", log, &list);
    EXPECT_EQ(s.text(3, 1, 80), std::string(80, ' '));
}

TEST(JoinedTokensRun, AreLoggedAsIfTypedApartAndRowThreeStaysEmptyWithoutScp) {
    ContestRun r;
    bool rowThreeUsed = false;
    r.watch = [&](const ScreenModel& screen) {
        rowThreeUsed |= onMainScreen(screen) && screen.text(3, 1, 80) != std::string(80, ' ');
    };
    std::string keys = kNewLogSetup;
    keys +=
        "123a k1abc 72ct<ret>y"
        "k1abd 5b72ema<ret>y";
    r.run("test 6", keys);
    ASSERT_EQ(r.commits.size(), 2u) << r.dump();
    EXPECT_EQ(r.commits[1].log, logLine("*3.5", "+0330", "0330", "0123", "A", "K1ABC", "72", "CT") +
                                    logLine("", "", "0330", "0005", "B", "K1ABD", "72", "EMA"));
    EXPECT_FALSE(rowThreeUsed);
}

TEST(CurrentSectionsRun, TodaysSectionsCountAndFillAnEleventhColumn) {
    ContestRun r;
    r.options = parseCommandLine({"--sections", "current"}).run;
    bool sectionAskedFor = false;
    r.watch = [&](const ScreenModel& screen) {
        sectionAskedFor |= screen.text(15, 2, 13) == "Invalid Data!";
    };
    std::string keys = kNewLogSetup;
    keys +=
        "1 a ve3abc 72 gh<ret>y"
        "2 a w1aw 72 wcf<ret>y";
    r.run("test 6", keys);
    ASSERT_EQ(r.commits.size(), 2u) << r.dump();
    EXPECT_FALSE(sectionAskedFor);
    EXPECT_EQ(r.commits[1].state, "3,2,2,8,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    // Index 74 (GH) worked; the eleventh column holds ONS (81) to TER (85) from column 71.
    EXPECT_EQ(r.text(17, 67, 2), "GH") << r.dump();
    EXPECT_EQ(r.colour(17, 67), 7);
    EXPECT_EQ(r.text(16, 71, 9), "   ONS   ");
    EXPECT_EQ(r.text(20, 74, 3), "TER");
    EXPECT_EQ(r.colour(20, 74), 10);
    EXPECT_EQ(r.text(23, 57, 5), "VE AB");
    EXPECT_EQ(r.colour(23, 57), 13);
}

TEST(CurrentSectionsRun, ResumedLogWithOldSectionsLoads) {
    ContestRun r;
    r.dir.write("TEST", logLine("*3.5", "+0100", "0100", "0001", "A", "VE2AA", "72", "PQ") +
                            logLine("", "", "0100", "0002", "A", "VE3AA", "72", "GH"));
    r.dir.write("TEST.DAT", "3,2,2,8,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    r.options = parseCommandLine({"--sections=current"}).run;
    r.run("TEST 6", "x80m<ret>");
    EXPECT_EQ(r.text(14, 2, 12), "Send: # 0003") << r.dump();
    EXPECT_EQ(r.colour(17, 67), 7);   // GH worked
    EXPECT_EQ(r.colour(23, 60), 10);  // AB still needed
    EXPECT_EQ(r.text(23, 60, 2), "AB");
}

}  // namespace
}  // namespace logvane
