#include "screen/band_change.h"

#include <iterator>
#include <string>

#include "console/messages.h"
#include "screen/main_screen.h"

namespace logvane {

void changeBand(ConsoleServices& console, ContestState& state) {
    // A name not in the table (never set) starts the cycle at the first band.
    changeBandTo(console, state,
                 (findBandOfMhz(state.activeBand) + 1) % static_cast<int>(std::size(kBandTable)));
}

void changeBandTo(ConsoleServices& console, ContestState& state, int next) {
    CursorGuard guard(console);
    state.activeBand = kBandTable[next].mhz;
    const std::string name = kBandTable[next].name;
    flashMessage(console, "Active Band is now " + name, 500);
    showBandName(console, name);
}

}  // namespace logvane
