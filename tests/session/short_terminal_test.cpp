// At 80 x 24, the default size of most terminals, the main screen leaves out its bar of blocks
// and draws the key legend on row 24; everything above stays where it is.
#include <gtest/gtest.h>

#include <string>

#include "run_fixture.h"

namespace logvane {
namespace {

using testing::ContestRun;
using testing::kNewLogSetup;

const std::string kLegend =
    "F1=Check for Dupe   F3=Printer Log  F5=Change Band   F7=Re-Enter Xchg   F10=Quit";
const std::string kBar(80, '\xDB');
const std::string kBlank(80, ' ');

std::string rows(const ScreenModel& screen, int first, int last) {
    std::string out;
    for (int row = first; row <= last; ++row) out += screen.rowText(row) + "\n";
    return out;
}

// The whole screen after one contact, on a terminal of `height` rows.
ScreenModel afterOneContact(int height) {
    ContestRun r;
    r.prepare = [height](testing::ScriptedConsole& s) { s.terminal.height = height; };
    r.run("TEST 6", std::string(kNewLogSetup) + "1 a k1abc 11 ct<ret>y");
    EXPECT_EQ(r.commits.size(), 1u) << r.dump();
    return r.s->screen();
}

TEST(ShortTerminal, LegendOnRow24WithoutTheBarAndTheRestInPlace) {
    const ScreenModel tall = afterOneContact(25);
    const ScreenModel shortScreen = afterOneContact(24);
    EXPECT_EQ(tall.rowText(24), kBar);
    EXPECT_EQ(tall.rowText(25), kLegend);
    EXPECT_EQ(shortScreen.rowText(24), kLegend);
    EXPECT_EQ(shortScreen.colour(24, 1), 15);  // the key names bright, as on row 25
    EXPECT_EQ(shortScreen.colour(24, 3), 7);
    EXPECT_EQ(shortScreen.rowText(25), kBlank);
    EXPECT_EQ(rows(shortScreen, 1, 23), rows(tall, 1, 23));
    EXPECT_EQ(shortScreen.cursorRow, tall.cursorRow);
    EXPECT_EQ(shortScreen.cursorColumn, tall.cursorColumn);
}

TEST(ShortTerminal, ResizeBetween24And25RowsMovesTheLegendAndKeepsTheEntry) {
    ContestRun r;
    std::string shownAt24, shownAt25;
    r.watch = [&](const ScreenModel& screen) {
        // Shrink once the first contact is in and the second half typed; grow back later.
        if (r.s->terminal.height == 25 && shownAt24.empty() &&
            screen.text(14, 32, 14) == "Rcvd: # 2 B W1") {
            r.s->terminal.height = 24;
        } else if (r.s->terminal.height == 24 && screen.rowText(24) == kLegend) {
            shownAt24 = rows(screen, 1, 25);
            r.s->terminal.height = 25;
        } else if (!shownAt24.empty() && screen.rowText(25) == kLegend && shownAt25.empty()) {
            shownAt25 = rows(screen, 1, 25);
        }
    };
    r.run("TEST 6", std::string(kNewLogSetup) + "1 a k1abc 11 ct<ret>y" + "2 b w1" + "<wait 100>" +
                        "aw<wait 100>" + " 22 ema<ret>y");
    ASSERT_EQ(r.commits.size(), 2u) << r.dump();
    ASSERT_FALSE(shownAt24.empty()) << r.dump();
    ASSERT_FALSE(shownAt25.empty()) << r.dump();
    const std::string blank = kBlank + "\n";
    EXPECT_NE(shownAt24.find("\n" + kLegend + "\n" + blank), std::string::npos) << shownAt24;
    EXPECT_NE(shownAt25.find("\n" + kBar + "\n" + kLegend + "\n"), std::string::npos) << shownAt25;
    // Rows 1 to 23 did not move; on row 14 the half-typed entry goes on (a key came between).
    EXPECT_EQ(shownAt24.substr(0, 13 * 81), shownAt25.substr(0, 13 * 81));
    EXPECT_EQ(shownAt24.substr(14 * 81, 9 * 81), shownAt25.substr(14 * 81, 9 * 81));
    EXPECT_EQ(shownAt24.substr(13 * 81 + 31, 14), "Rcvd: # 2 B W1");
    EXPECT_NE(r.commits[1].log.find("W1AW"), std::string::npos) << r.commits[1].log;
}

TEST(ShortTerminal, ScreensBeforeTheMainScreenAreNotChanged) {
    ContestRun r;
    std::string title;
    r.watch = [&](const ScreenModel& screen) {
        if (title.empty() && screen.text(3, 34, 13) == "L o g v a n e") title = rows(screen, 1, 25);
    };
    r.prepare = [](testing::ScriptedConsole& s) { s.terminal.height = 24; };
    r.run("TEST 6", "");
    EXPECT_NE(title.find("\nPress any key to continue..."), std::string::npos) << title;
}

}  // namespace
}  // namespace logvane
