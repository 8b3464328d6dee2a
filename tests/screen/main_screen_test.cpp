/*
 * Compares the main screen with fixed positions, texts and colours: frame, panel box, panel
 * values, entry area and flashed messages. Each test draws on a scripted console and reads the
 * cells back; flashes are caught during their wait, because the line is blank again afterwards.
 * Several tests set the cursor and colour first, to check that the cursor comes back and the
 * colour ends at 7.
 */
#include "screen/main_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/messages.h"
#include "flash_capture.h"
#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::FlashCapture;
using testing::ScriptedConsole;

std::string repeat(int code, int count) {
    return std::string(static_cast<std::size_t>(count), static_cast<char>(code));
}

// Asserts text and one colour for every cell of a run.
void expectRun(const ScriptedConsole& sc, int row, int column, const std::string& text,
               int colour) {
    EXPECT_EQ(sc.text(row, column, static_cast<int>(text.size())), text)
        << "row " << row << " column " << column;
    // Checks the colour cell by cell, so a run that changes colour partway fails at the exact
    // column.
    for (int i = 0; i < static_cast<int>(text.size()); ++i)
        EXPECT_EQ(sc.colour(row, column + i), colour) << "row " << row << " column " << column + i;
}

TEST(MainScreen, FrameAndPanelBoxMatchTheScreenMap) {
    ScriptedConsole sc;
    sc.console.clearScreen();
    // The box blanks its inside, so the screen is built box first, then the labels.
    sc.console.locate(14, 40);
    drawPanelBox(sc.console);
    EXPECT_EQ(sc.console.cursorRow(), 14);
    EXPECT_EQ(sc.console.cursorColumn(), 40);
    EXPECT_EQ(sc.console.foreground(), 7);
    drawMainFrame(sc.console);

    // The legend fills column 80 of row 25; row 1 must still hold the title, unscrolled.
    EXPECT_EQ(sc.screen().rowText(1),
              std::string(31, ' ') + "ARRL Sweepstakes" + std::string(33, ' '));
    // Sixteen characters from column 32 leave 31 blanks on the left and 33 on the right.
    expectRun(sc, 1, 32, "ARRL Sweepstakes", 15);
    expectRun(sc, 2, 1, std::string(80, '_'), 15);
    expectRun(sc, 24, 1, repeat(219, 80), 7);

    const struct {
        int row;
        const char* label;
    } labels[] = {{6, "Multipliers: "}, {7, "Valid QSOs: "}, {8, "Score: "},
                  {9, "Printer Log:"},  {10, "File:"},       {11, "Active Band:"}};
    for (const auto& l : labels) expectRun(sc, l.row, 58, l.label, 7);

    const struct {
        int column;
        const char* key;
        const char* meaning;
    } legend[] = {{1, "F1", "=Check for Dupe"},
                  {21, "F3", "=Printer Log"},
                  {37, "F5", "=Change Band"},
                  {54, "F7", "=Re-Enter Xchg"},
                  {73, "F10", "=Quit"}};
    for (const auto& l : legend) {
        // The key is bright and its meaning follows at once in the normal colour, so the meaning's
        // column depends on the key's length: F10 at 73 puts "=Quit" at 76.
        expectRun(sc, 25, l.column, l.key, 15);
        expectRun(sc, 25, l.column + static_cast<int>(std::string(l.key).size()), l.meaning, 7);
    }
    // This last letter sits in the bottom right cell, where writing could scroll the screen and
    // push the title off row 1.
    EXPECT_EQ(sc.text(25, 80, 1), "t");

    // The box is 25 columns wide, from 56 to 80, so labels from column 58 stand inside it.
    expectRun(sc, 5, 56, repeat(218, 1) + repeat(196, 23) + repeat(191, 1), 13);
    for (int row = 6; row <= 11; ++row) {
        expectRun(sc, row, 56, repeat(179, 1), 13);
        expectRun(sc, row, 80, repeat(179, 1), 13);
    }
    expectRun(sc, 12, 56, repeat(192, 1) + repeat(196, 23) + repeat(217, 1), 13);
}

TEST(MainScreen, PanelValuesEndInColumn77AndNeverCoverTheLabel) {
    // Columns 63 to 77 leave 15 places after "File:". A name of 15 fills them; one of 16 is cut to
    // its last 13 characters behind "<", which starts in column 64 and keeps a blank after the
    // label. Outer blanks are dropped before measuring.
    const struct {
        std::string logName;
        int start;
        std::string shown;
    } cases[] = {
        {"ABC", 75, "ABC"},
        {"  ABC ", 75, "ABC"},
        {"ABCDEFGHIJKLMNO", 63, "ABCDEFGHIJKLMNO"},
        // Wider than the room after "File:": the end of the name, marked as cut.
        {"ABCDEFGHIJKLMNOP", 64, "<DEFGHIJKLMNOP"},
        {std::string(90, 'X') + "TAIL", 64, "<XXXXXXXXXTAIL"},
    };
    for (const auto& c : cases) {
        ScriptedConsole sc;
        drawMainFrame(sc.console);
        showFileName(sc.console, c.logName);
        EXPECT_EQ(sc.text(10, 58, 20), "File:" + std::string(c.start - 63, ' ') + c.shown)
            << c.logName;
        EXPECT_EQ(sc.colour(10, c.start), 15) << c.logName;
        EXPECT_EQ(sc.console.foreground(), 7);
        EXPECT_EQ(sc.text(10, 78, 1), " ") << c.logName;
    }
}

TEST(MainScreen, ShorterValueLeavesNoTraceOfTheWiderOne) {
    ScriptedConsole sc;
    drawMainFrame(sc.console);
    showBandName(sc.console, "160M");
    EXPECT_EQ(sc.text(11, 58, 20), "Active Band:    160M");
    // The first name covers columns 74 to 77 and this one only 75 to 77, so column 74 must be
    // blanked or the old 1 would remain.
    showBandName(sc.console, "80M");
    EXPECT_EQ(sc.text(11, 58, 20), "Active Band:     80M");
    EXPECT_EQ(sc.colour(11, 75), 15);
}

TEST(MainScreen, ClearEntryAreaBlanksColumns1To75OfRows14And15) {
    ScriptedConsole sc;
    // Filling the neighbouring rows and the full width with X makes a clear that reaches too far
    // visible: row 13, row 16 and columns 76 to 80 must keep theirs.
    for (int row = 13; row <= 16; ++row) {
        sc.console.locate(row, 1);
        sc.console.write(std::string(80, 'X'));
    }
    sc.console.locate(14, 33);
    sc.console.setColor(15, 0);
    clearEntryArea(sc.console);
    for (int row : {14, 15}) {
        EXPECT_EQ(sc.text(row, 1, 75), std::string(75, ' '));
        EXPECT_EQ(sc.text(row, 76, 5), "XXXXX");
    }
    EXPECT_EQ(sc.screen().rowText(13), std::string(80, 'X'));
    EXPECT_EQ(sc.screen().rowText(16), std::string(80, 'X'));
    EXPECT_EQ(sc.console.cursorRow(), 14);
    EXPECT_EQ(sc.console.cursorColumn(), 33);
    EXPECT_EQ(sc.console.foreground(), 7);
}

TEST(MainScreen, FlashMessagesStartWhereTheMessageLineCentresThem) {
    // The expected columns fit (68 - length) / 2, rounded down: 4 characters start at 32, 6 at 31,
    // 22 at 23 and 23 at 22. The centre is therefore left of the middle of the 80-column row.
    const struct {
        const char* text;
        int column;
    } cases[] = {{"DUPE", 32},
                 {"NEEDED", 31},
                 {"Active Band is now 80M", 23},
                 {"Active Band is now 160M", 22}};
    for (const auto& c : cases) {
        ScriptedConsole sc;
        FlashCapture flash(sc);
        sc.console.locate(14, 40);
        flashMessage(sc.console, c.text, std::chrono::milliseconds(500));
        EXPECT_EQ(flash.column, c.column) << c.text;
        EXPECT_EQ(flash.text, c.text);
        EXPECT_EQ(flash.colour, 15);
        // The message is gone when the call returns, so its text, column and colour can only come
        // from the capture.
        EXPECT_EQ(sc.screen().rowText(13), std::string(80, ' '));
        EXPECT_EQ(sc.console.cursorRow(), 14);
        EXPECT_EQ(sc.console.cursorColumn(), 40);
    }
}

}  // namespace
}  // namespace logvane
