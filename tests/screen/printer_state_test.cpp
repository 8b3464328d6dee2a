/*
 * Checks the printer log indicator on a scripted console: its text, its colour and what a toggle
 * leaves alone.
 */
#include "screen/printer_state.h"

#include <gtest/gtest.h>

#include "screen/main_screen.h"
#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::ScriptedConsole;

TEST(PrinterState, TogglingShowsOnAndOffWithoutAStrayLetter) {
    ScriptedConsole sc;
    drawMainFrame(sc.console);
    bool on = false;
    showPrinterState(sc.console, on);
    EXPECT_EQ(sc.text(9, 58, 20), "Printer Log:     OFF");

    sc.console.locate(14, 38);
    togglePrinterLog(sc.console, on);
    EXPECT_TRUE(on);
    // OFF starts at column 75 and ON at 76, so the exact match fails if the O of OFF is left
    // standing.
    EXPECT_EQ(sc.text(9, 58, 20), "Printer Log:      ON");
    EXPECT_EQ(sc.colour(9, 76), 15);
    EXPECT_EQ(sc.console.cursorRow(), 14);
    EXPECT_EQ(sc.console.cursorColumn(), 38);
    EXPECT_EQ(sc.console.foreground(), 7);

    togglePrinterLog(sc.console, on);
    EXPECT_FALSE(on);
    EXPECT_EQ(sc.text(9, 58, 20), "Printer Log:     OFF");
    // Toggling prints nothing.
    EXPECT_TRUE(sc.printer.lines.empty());
}

}  // namespace
}  // namespace logvane
