/*
 * Moves the active band through kBandTable and tells the operator. changeBand picks the following
 * row and hands it to changeBandTo, which sets the state before announcing it; refuseBandChange
 * receives no state and only shows a message.
 */
#include "screen/band_change.h"

#include <iterator>
#include <string>

#include "console/messages.h"
#include "contest/radio_bands.h"
#include "screen/main_screen.h"

namespace logvane {

void changeBand(ConsoleServices& console, ContestState& state) {
    // A name not in the table (never set) starts the cycle at the first band.
    changeBandTo(console, state,
                 (findBandOfMhz(state.activeBand) + 1) % static_cast<int>(std::size(kBandTable)));
}

void refuseBandChange(ConsoleServices& console, std::int64_t hz) {
    CursorGuard guard(console);
    const std::string text =
        "The band follows the radio (" + kilohertzText(hz) + " kHz): change it there.";
    const int column = flashColumn(static_cast<int>(text.size()));
    console.locate(13, column);
    console.setColor(15, 0);
    console.write(text);
    console.setColor(7, 0);
    console.beep();
    console.wait(std::chrono::milliseconds(1500));
    // The column is computed once and reused, so the blanks cover exactly the text written, now in
    // colour 7.
    console.locate(13, column);
    console.write(std::string(text.size(), ' '));
}

// `next` indexes the table unchecked, so callers must pass an existing row; changeBand ensures
// this with its remainder.
void changeBandTo(ConsoleServices& console, ContestState& state, int next) {
    CursorGuard guard(console);
    state.activeBand = kBandTable[next].mhz;
    const std::string name = kBandTable[next].name;
    flashMessage(console, "Active Band is now " + name, std::chrono::milliseconds(500));
    showBandName(console, name);
}

}  // namespace logvane
