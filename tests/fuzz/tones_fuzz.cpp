// The tone parser on any text: only the seven note pitches, lengths from 1/64 to a whole note.
#include <cmath>

#include "console/tones.h"
#include "fuzz_check.h"

using namespace logvane;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text = fuzz::asText(data, size);
    const std::vector<Note> notes = parseTones(text);
    fuzz::require(notes.size() <= text.size(), "at most one note a character");
    for (const Note& n : notes) {
        fuzz::require(n.frequencyHz >= 1047 && n.frequencyHz <= 1976, "a note has a note's pitch");
        const double length = n.soundMs + n.silentMs;
        fuzz::require(
            std::isfinite(length) && length >= 2000.0 / 64 - 1e-9 && length <= 2000.0 + 1e-9,
            "a note lasts between 1/64 and a whole note");
    }
    return 0;
}
