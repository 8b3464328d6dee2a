#include "screen/printer_state.h"

#include "screen/main_screen.h"

namespace logvane {

void showPrinterState(ConsoleServices& console, bool on) {
    showPanelText(console, 9, on ? "ON" : "OFF");
}

void togglePrinterLog(ConsoleServices& console, ContestState& state) {
    state.printerLogOn = !state.printerLogOn;
    CursorGuard guard(console);
    showPrinterState(console, state.printerLogOn);
}

}  // namespace logvane
