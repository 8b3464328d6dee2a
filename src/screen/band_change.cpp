#include "screen/band_change.h"

#include <iterator>
#include <string>

#include "console/messages.h"
#include "screen/main_screen.h"

namespace logvane {

void changeBand(ConsoleServices& console, ContestState& state) {
    // A name not in the table (never set) starts the cycle at the first band.
    changeBandTo(console, state,
                 (findBand(state.activeBandName) + 1) % static_cast<int>(std::size(kBandTable)));
}

void changeBandTo(ConsoleServices& console, ContestState& state, int next) {
    CursorGuard guard(console);
    state.activeBandName = kBandTable[next].name;
    state.activeBand = kBandTable[next].mhz;
    flashMessage(console, "Active Band is now " + state.activeBandName, 500);
    showBandName(console, state.activeBandName);
}

}  // namespace logvane
