/*
 * Draws the fixed parts of the main screen, writes values into its status panel and blanks the
 * entry rows. Values go through showPanelText, which works out its room from the same label table
 * that drawMainFrame prints, so changing a label moves the room with it. The bottom rows depend on
 * the terminal's height: legendRow picks the place, and fitBottomRows reads the screen back to see
 * whether the legend has to move.
 */
#include "screen/main_screen.h"

#include <algorithm>
#include <string>

#include "console/messages.h"
#include "contest/log_model.h"
#include "screen/box.h"

namespace logvane {
namespace {

constexpr int kLabelColumn = 58;
constexpr int kValueEnd = 77;

struct PanelLabel {
    int row;
    std::string_view text;
};
// The trailing blanks belong to the labels: they keep a value from touching its label.
constexpr PanelLabel kPanelLabels[] = {{6, "Multipliers: "}, {7, "Valid QSOs: "},
                                       {8, "Score: "},       {9, "Printer Log:"},
                                       {10, "File:"},        {11, "Active Band:"}};

// First column a value on this row may use: the one after its label.
int valueStart(int row) {
    for (const PanelLabel& label : kPanelLabels)
        if (label.row == row) return kLabelColumn + static_cast<int>(label.text.size());
    // A row without a label gets seven columns, 71 to 77.
    return kValueEnd - 6;
}

struct LegendEntry {
    int column;
    std::string_view key;
    std::string_view meaning;
};
constexpr LegendEntry kLegend[] = {{1, "F1", "=Check for Dupe"},
                                   {21, "F3", "=Printer Log"},
                                   {37, "F5", "=Change Band"},
                                   {54, "F7", "=Re-Enter Xchg"},
                                   {73, "F10", "=Quit"}};

// At 80 x 24 the bar of blocks is left out and the legend takes its row.
int legendRow(const ConsoleServices& console) {
    return console.terminalRows() < kScreenRows ? kScreenRows - 1 : kScreenRows;
}

void drawLegend(ConsoleServices& console, int row) {
    for (const LegendEntry& entry : kLegend) {
        console.locate(row, entry.column);
        console.setColor(15, 0);
        console.write(entry.key);
        console.setColor(7, 0);
        console.write(entry.meaning);
    }
}

// Recognises the legend by its first and last entries as read back from the screen. These texts
// and columns must match kLegend, or fitBottomRows will no longer find the legend and will stop
// redrawing.
bool rowHoldsLegend(const ConsoleServices& console, int row) {
    const ScreenModel& screen = console.screen();
    return screen.text(row, 1, 17) == "F1=Check for Dupe" && screen.text(row, 73, 8) == "F10=Quit";
}

// The bar on row 24 and the legend on row 25, or at 80 x 24 the legend alone on row 24.
void drawBottomRows(ConsoleServices& console) {
    const int row = legendRow(console);
    if (row == kScreenRows) {
        console.locate(24, 1);
        console.write(std::string(kScreenColumns, static_cast<char>(219)));
    }
    drawLegend(console, row);
}

}  // namespace

void fitBottomRows(ConsoleServices& console) {
    const int row = legendRow(console);
    const int otherRow = row == kScreenRows ? kScreenRows - 1 : kScreenRows;
    // Only the main screen has the legend; any other screen is left alone.
    if (rowHoldsLegend(console, row) || !rowHoldsLegend(console, otherRow)) return;
    DrawGuard guard(console);
    console.setColor(7, 0);
    // Both rows are wiped because their contents change with the height: at 24 rows the legend
    // takes the bar's row, and at 25 the bar takes the legend's.
    writeBlanks(console, kScreenRows - 1, 1, kScreenColumns);
    writeBlanks(console, kScreenRows, 1, kScreenColumns);
    drawBottomRows(console);
}

void drawMainFrame(ConsoleServices& console) {
    console.setColor(15, 0);
    console.locate(1, 1);
    printCentred(console, "ARRL Sweepstakes");
    console.locate(2, 1);
    console.write(std::string(kScreenColumns, '_'));
    console.setColor(7, 0);
    for (const PanelLabel& label : kPanelLabels) {
        console.locate(label.row, kLabelColumn);
        console.write(label.text);
    }
    drawBottomRows(console);
}

void drawPanelBox(ConsoleServices& console) {
    CursorGuard guard(console);
    console.setColor(13, 0);
    drawBox(console, 5, 56, 23, 6);
}

// Right-aligns the value at kValueEnd. For row 10 the label "File:" ends at column 62, so the
// value has columns 63 to 77, a room of 15.
void showPanelText(ConsoleServices& console, int row, std::string_view text) {
    const int start = valueStart(row);
    const auto room = static_cast<std::size_t>(kValueEnd - start + 1);
    std::string shown(text);
    // A name of 20 characters becomes "<" and its last 13, which start at column 64 and leave 63
    // blank; one of exactly 15 is shown whole. A label must leave at least two columns, or the
    // unsigned room - 2 wraps round.
    if (shown.size() > room) shown = "<" + shown.substr(shown.size() - (room - 2));
    console.locate(row, start);
    // The value is right-aligned, so without this the front of a longer earlier value would remain
    // to its left.
    console.write(std::string(room, ' '));
    console.setColor(15, 0);
    console.locate(row, kValueEnd + 1 - static_cast<int>(shown.size()));
    console.write(shown);
    console.setColor(7, 0);
}

void showFileName(ConsoleServices& console, std::string_view logName) {
    showPanelText(console, 10, trim(logName));
}

void showBandName(ConsoleServices& console, std::string_view bandName) {
    showPanelText(console, 11, bandName);
}

void clearEntryArea(ConsoleServices& console) {
    CursorGuard guard(console);
    // Columns 76 to 80 of both rows are left as they are.
    const std::string blanks(75, ' ');
    for (int row : {14, 15}) {
        console.locate(row, 1);
        console.write(blanks);
    }
}

}  // namespace logvane
