/*
 * Writes the keyer's speed and transmit mark to fixed cells of row 1, with a DrawGuard around the
 * drawing.
 */
#include "screen/keyer_cells.h"

#include <string>

namespace logvane {

void showKeyerCells(ConsoleServices& console, std::optional<int> wpm, bool sending) {
    DrawGuard guard(console);
    console.locate(1, 49);
    console.setColor(15, 0);
    std::string speed = wpm ? std::to_string(*wpm) + " WPM" : std::string();
    // A fixed seven columns wipe a longer earlier speed and keep "TX" at column 56.
    speed.resize(7, ' ');
    console.write(speed);
    console.setColor(12, 0);
    console.write(sending ? "TX" : "  ");
}

}  // namespace logvane
