#pragma once
// Small screen routines shared by several screens: centring a text, the message line.

#include <chrono>
#include <string_view>

#include "console/console_services.h"

namespace logvane {

// Writes text on the cursor's row, centred: column (80 - length) / 2, a half rounding to the
// even neighbour. Current colours, no line end.
void printCentred(ConsoleServices& console, std::string_view text);

// Shows text on row 13 around column 34 in colour 15, sounds "L64G", waits `shown` of elapsed
// time (a step boundary), blanks the text again and puts the cursor back.
void flashMessage(ConsoleServices& console, std::string_view text, std::chrono::milliseconds shown);

// Writes `count` blanks from (row, column) in the current colours; the cursor ends after them.
void writeBlanks(ConsoleServices& console, int row, int column, int count);

// Column where flashMessage starts a text of this length.
int flashColumn(int length);

}  // namespace logvane
