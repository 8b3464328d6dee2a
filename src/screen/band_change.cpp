#include "screen/band_change.h"

#include <iterator>
#include <string>

#include "console/messages.h"
#include "screen/main_screen.h"

namespace logvane {

void changeBand(ConsoleServices& console, ContestState& state) {
    CursorGuard guard(console);
    // A name not in the table (never set) starts the cycle at the first band.
    const int next = (findBand(state.activeBandName) + 1) % static_cast<int>(std::size(kBandTable));
    state.activeBandName = kBandTable[next].name;
    state.activeBand = kBandTable[next].mhz;
    flashMessage(console, "Active Band is now " + state.activeBandName, 500);
    showBandName(console, state.activeBandName);
}

}  // namespace logvane
