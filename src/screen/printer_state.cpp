/*
 * Flips the caller's printer log flag and shows its state on the status panel through
 * showPanelText.
 */
#include "screen/printer_state.h"

#include "screen/main_screen.h"

namespace logvane {

void showPrinterState(ConsoleServices& console, bool on) {
    showPanelText(console, 9, on ? "ON" : "OFF");
}

void togglePrinterLog(ConsoleServices& console, bool& on) {
    on = !on;
    CursorGuard guard(console);
    showPrinterState(console, on);
}

}  // namespace logvane
