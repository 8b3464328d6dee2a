#pragma once
// The window of the last five contacts: heading row 4, box rows 5..12, columns 1..54.

#include <string>

#include "console/console_services.h"
#include "contest/log_model.h"
#include "contest/station_tally.h"

namespace logvane {

// The window's 51-character line of `record`, sent serial number `serial` (columns 2 to 52).
std::string lastFiveLine(const QsoRecord& record, long long serial);

// A duplicate's line is drawn in this colour wherever the window shows it (the section fills
// the line to the border, so no cell is free for a word); a terminal without colours shows it
// bold.
constexpr int kDuplicateColour = 12;

// True when a record before `index` (1..size()) has the same call sign.
bool isDuplicateAt(const QsoLog& log, std::size_t index);

// The column heading (colour 15) and the box titled " Last 5 Contacts " (colour 13). Ends in
// colour 7; the cursor is left where the drawing ended.
void drawLastFiveFrame(ConsoleServices& console);

// The box alone, with its title and blank inside, in the current colour; colour 7 after.
void drawLastFiveBox(ConsoleServices& console);

// Redraws the window's contents: the newest of the records before nextSerial on row 10 and up
// to four older ones above it, or the new-file notice when nextSerial is 1. Colour 7, a
// duplicate in kDuplicateColour; ends in colour 7, the cursor left where the drawing ended.
void showLastFive(ConsoleServices& console, const QsoLog& log, long long nextSerial);

// The same for a station of several computers: its newest five contacts, each with the serial
// its node sent and the node's name in the columns after the section (column 51, or after a
// longer section, up to the border); a station duplicate in kDuplicateColour.
void showStationLastFive(ConsoleServices& console, const StationTally& station);
// "Node" over those columns, in colour 15; colour 7 after.
void drawStationHeading(ConsoleServices& console);

}  // namespace logvane
