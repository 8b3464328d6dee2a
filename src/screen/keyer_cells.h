#pragma once
// Row 1, columns 49 to 57, between the title and the clock: the Morse speed and "TX".

#include <optional>

#include "console/console_services.h"

namespace logvane {

// "28 WPM" in colour 15 from column 49 (blank for a keyer without a speed), then "TX" in
// colour 12 at columns 56 and 57 while a message is going out (blank otherwise). Cursor and
// colours are put back.
void showKeyerCells(ConsoleServices& console, std::optional<int> wpm, bool sending);

}  // namespace logvane
