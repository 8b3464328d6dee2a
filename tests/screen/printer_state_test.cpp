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
    ContestState state;
    showPrinterState(sc.console, state.printerLogOn);
    EXPECT_EQ(sc.text(9, 58, 20), "Printer Log:     OFF");

    sc.console.locate(14, 38);
    togglePrinterLog(sc.console, state);
    EXPECT_TRUE(state.printerLogOn);
    EXPECT_EQ(sc.text(9, 58, 20), "Printer Log:      ON");
    EXPECT_EQ(sc.colour(9, 76), 15);
    EXPECT_EQ(sc.console.cursorRow(), 14);
    EXPECT_EQ(sc.console.cursorColumn(), 38);
    EXPECT_EQ(sc.console.foreground(), 7);

    togglePrinterLog(sc.console, state);
    EXPECT_FALSE(state.printerLogOn);
    EXPECT_EQ(sc.text(9, 58, 20), "Printer Log:     OFF");
    EXPECT_TRUE(sc.printer.lines.empty());
}

}  // namespace
}  // namespace logvane
