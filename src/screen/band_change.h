#pragma once
// The F5 band change: the next band of the band table, announced and shown on the panel.

#include "console/console_services.h"
#include "contest/log_model.h"

namespace logvane {

// Moves the active band to the next row of kBandTable, the last
// wrapping to the first; flashes "Active Band is now " and the name for 500 ms and shows the
// name on the panel. Cursor and colour 7 restored.
void changeBand(ConsoleServices& console, ContestState& state);

// The same announcement for a move to row `band` of kBandTable (the radio's band).
void changeBandTo(ConsoleServices& console, ContestState& state, int band);

}  // namespace logvane
