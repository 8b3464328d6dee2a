// The screen model follows a terminal taller than the main screen, and writing on the main
// screen never runs into the rows below it.
#include <gtest/gtest.h>

#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::ScriptedConsole;

TEST(ScreenRows, TheModelFollowsTheTerminalAtTheNextStep) {
    ScriptedConsole s;
    EXPECT_EQ(s.console.screenRows(), 25);
    s.terminal.height = 30;
    s.console.stepBoundary();
    EXPECT_EQ(s.console.screenRows(), 30);
    s.console.locate(30, 1);
    s.console.write("bottom");
    EXPECT_EQ(s.text(30, 1, 6), "bottom");

    // Fewer rows drop those below; a terminal under 25 rows keeps the main screen whole.
    s.terminal.height = 20;
    s.console.stepBoundary();
    EXPECT_EQ(s.console.screenRows(), 25);
    EXPECT_EQ(s.console.cursorRow(), 25);
    s.terminal.height = 30;
    s.console.stepBoundary();
    EXPECT_EQ(s.text(30, 1, 6), "      ");
}

TEST(ScreenRows, WritingStaysInsideItsRegion) {
    ScriptedConsole s;
    s.terminal.height = 29;
    s.console.stepBoundary();
    // The legend fills row 25 to column 80; more text stays on row 25, not on row 26.
    s.console.locate(25, 79);
    s.console.write("xyz");
    EXPECT_EQ(s.text(25, 79, 2), "xz");
    EXPECT_EQ(s.text(26, 1, 3), "   ");
    s.console.writeLine();
    EXPECT_EQ(s.console.cursorRow(), 25);

    // Below the main screen a long text runs on down to the last row and no further.
    s.console.locate(28, 80);
    s.console.write("ab");
    EXPECT_EQ(s.text(28, 80, 1), "a");
    EXPECT_EQ(s.text(29, 1, 1), "b");
    s.console.locate(29, 80);
    s.console.write("cd");
    EXPECT_EQ(s.text(29, 80, 1), "d");
}

}  // namespace
}  // namespace logvane
