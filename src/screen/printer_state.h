#pragma once
// The printer log's switch (F3) and its "ON"/"OFF" value on the status panel.

#include "console/console_services.h"
#include "contest/log_model.h"

namespace logvane {

// "ON" or "OFF" as the row 9 panel value; leaves the cursor after it, colour 7.
void showPrinterState(ConsoleServices& console, bool on);

// Switches the printer log (`on`) and shows the new state; cursor and colour 7 restored.
// Prints nothing.
void togglePrinterLog(ConsoleServices& console, bool& on);

}  // namespace logvane
