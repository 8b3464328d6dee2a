#pragma once
// Row 1, columns 12 to 30, between the date and the title: the radio's frequency and mode.

#include "console/console_services.h"
#include "console/radio.h"

namespace logvane {

constexpr int kRadioColumn = 12, kRadioWidth = 19;

// "14025.3 CW" (kHz with one decimal, then the mode) in colour 7 on a contest band and 12
// off them; "no radio" in colour 12 when the radio is not answering; blank before the first
// attempt to reach it. The 19 cells are blanked first; cursor and colours are put back.
void showRadioCells(ConsoleServices& console, const RadioReading& reading);

}  // namespace logvane
