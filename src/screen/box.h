#pragma once
// The single-line boxes that frame the last-five window and the status panel.

#include <string_view>

#include "console/console_services.h"

namespace logvane {

// Draws a box in the current colour with its top left corner at (top, left): innerRows rows
// of innerWidth blanks between vertical lines, and bottomTitle centred in the bottom line
// (an odd spare column goes to its left). Leaves the cursor after the bottom right corner.
void drawBox(ConsoleServices& console, int top, int left, int innerWidth, int innerRows,
             std::string_view bottomTitle = {});

}  // namespace logvane
