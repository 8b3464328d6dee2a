#pragma once
// Tone strings: "L" and a number sets the length of the notes that follow (1/16, 1/64 of a
// whole note of 2 seconds); the letters A to G, either case, are notes.

#include <string_view>
#include <vector>

namespace logvane {

struct Note {
    double frequencyHz = 0;
    double soundMs = 0;   // 7/8 of the note's length
    double silentMs = 0;  // the remaining 1/8
    friend bool operator==(const Note&, const Note&) = default;
};

// Parses a tone string into notes. Characters that are neither a length nor a note are
// skipped; a length of 0 or without digits keeps the previous one (the default is 1/4).
std::vector<Note> parseTones(std::string_view tones);

}  // namespace logvane
