/*
 * Reads a tone string from left to right into notes with a pitch and two durations, carrying the
 * current length from one note to the next.
 */
#include "console/tones.h"

#include <cctype>

namespace logvane {
namespace {

constexpr double kWholeNoteMs = 2000.0;

double frequencyOf(char letter) {
    switch (letter) {
        case 'C':
            return 1047;
        case 'D':
            return 1175;
        case 'E':
            return 1319;
        case 'F':
            return 1397;
        case 'G':
            return 1568;
        case 'A':
            return 1760;
        case 'B':
            return 1976;
        default:
            return 0;
    }
}

}  // namespace

std::vector<Note> parseTones(std::string_view tones) {
    std::vector<Note> notes;
    int length = 4;
    for (std::size_t i = 0; i < tones.size(); ++i) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(tones[i])));
        if (c == 'L') {
            long value = 0;
            std::size_t j = i + 1;
            // Stops taking digits once value reaches 100000, so it stays at or below 999999 and
            // cannot overflow; the loop after it skips the rest of the number.
            while (j < tones.size() && std::isdigit(static_cast<unsigned char>(tones[j])) &&
                   value < 100000)
                value = value * 10 + (tones[j++] - '0');
            while (j < tones.size() && std::isdigit(static_cast<unsigned char>(tones[j]))) ++j;
            if (value >= 1 && value <= 64) length = static_cast<int>(value);
            // The for loop's ++i then lands on the first character after the number.
            i = j - 1;
        } else if (double f = frequencyOf(c); f > 0) {
            // L16 gives 2000 / 16 = 125 ms: 109.375 sounding and 15.625 silent.
            double ms = kWholeNoteMs / length;
            notes.push_back(Note{f, ms * 7.0 / 8.0, ms / 8.0});
        }
    }
    return notes;
}

}  // namespace logvane
