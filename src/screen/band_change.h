#pragma once
// The F5 band change: the next band of the band table, announced and shown on the panel.

#include <cstdint>

#include "console/console_services.h"
#include "contest/log_model.h"

namespace logvane {

// Moves the active band to the next row of kBandTable, the last
// wrapping to the first; flashes "Active Band is now " and the name for 500 ms and shows the
// name on the panel. Cursor and colour 7 restored.
void changeBand(ConsoleServices& console, ContestState& state);

// The same announcement for a move to row `band` of kBandTable (the radio's band).
void changeBandTo(ConsoleServices& console, ContestState& state, int band);

// F5 while the band follows a radio on `hz`: the bell and "The band follows the radio
// (3535.0 kHz): change it there." on row 13 for 1.5 s; nothing changes. Cursor and colour 7
// restored.
void refuseBandChange(ConsoleServices& console, std::int64_t hz);

}  // namespace logvane
