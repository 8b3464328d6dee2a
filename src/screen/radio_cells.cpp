/*
 * Chooses a text and colour from a radio reading and writes them as one fixed-width field on row
 * 1.
 */
#include "screen/radio_cells.h"

#include <string>

#include "contest/radio_bands.h"

namespace logvane {

void showRadioCells(ConsoleServices& console, const RadioReading& reading) {
    DrawGuard guard(console);
    std::string text;
    int colour = 7;
    if (reading.attempted && !reading.connected) {
        text = "no radio";
        colour = 12;
    } else if (reading.connected) {
        text = kilohertzText(reading.frequencyHz);
        if (!reading.mode.empty()) text += " " + reading.mode;
        // A negative result means the frequency lies on none of the contest bands.
        if (bandForFrequency(reading.frequencyHz) < 0) colour = 12;
    }
    // Padding wipes a longer earlier text, and cutting keeps a long mode name out of the title.
    text.resize(kRadioWidth, ' ');
    console.locate(1, kRadioColumn);
    console.setColor(colour, 0);
    console.write(text);
}

}  // namespace logvane
