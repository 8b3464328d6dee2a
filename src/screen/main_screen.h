#pragma once
// The fixed frame of the main screen, the status panel box and its text values, and the
// entry rows that are cleared after each commit.

#include <string_view>

#include "console/console_services.h"

namespace logvane {

// Title, underline, panel labels, bottom bar and function-key legend, on a cleared screen;
// on a terminal of 24 rows the bar is left out and the legend is drawn on row 24.
// Ends in colour 7; the cursor is left after the legend.
void drawMainFrame(ConsoleServices& console);

// When the terminal went between 24 and 25 rows while the main screen is shown, redraws its
// bottom rows for the new size; any other screen is left as it is. Cursor and colours kept.
void fitBottomRows(ConsoleServices& console);

// The status panel box (rows 5..12, columns 56..80) in colour 13; cursor and colour 7 restored.
void drawPanelBox(ConsoleServices& console);

// A panel value on `row` (6..11), in colour 15, ending in column 77; then colour 7. The room
// between the row's label and column 77 is blanked first. A text wider than that room keeps
// its last characters behind a "<", one blank after the label, so the label stays readable.
// Leaves the cursor after the value.
void showPanelText(ConsoleServices& console, int row, std::string_view text);

// The log name, without surrounding blanks, as the row 10 value.
void showFileName(ConsoleServices& console, std::string_view logName);

// The active band's name as the row 11 value.
void showBandName(ConsoleServices& console, std::string_view bandName);

// Blanks columns 1..75 of the entry rows 14 and 15; cursor and colour 7 restored.
void clearEntryArea(ConsoleServices& console);

}  // namespace logvane
