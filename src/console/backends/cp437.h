#pragma once
// Code page 437, the character set the screen model holds, and Unicode, what a UTF-8 terminal
// shows and sends.

#include <cstdint>
#include <optional>

namespace logvane {

// The character a code-page-437 byte shows; code 0 shows as a blank.
char32_t cp437ToUnicode(std::uint8_t byte);

// The byte that shows `ch`, when code page 437 has it.
std::optional<std::uint8_t> unicodeToCp437(char32_t ch);

// For the box-drawing bytes 179..218: which sides the line leaves the cell on, as a mask of
// kLineUp, kLineDown, kLineLeft, kLineRight; 0 for every other byte. Lets a terminal without
// Unicode draw double lines with the single ones it has.
constexpr int kLineUp = 1, kLineDown = 2, kLineLeft = 4, kLineRight = 8;
int boxLineSides(std::uint8_t byte);

// What a terminal without Unicode shows for a byte: `ch` itself, or, when `alternate`, the
// line-drawing glyph of the terminal's alternate set that VT100 names by that letter ('q' a
// horizontal line, 'l' an upper left corner). Double lines become single ones; a byte with no
// likeness shows as "?".
struct NarrowGlyph {
    bool alternate = false;
    char ch = '?';
};
NarrowGlyph narrowGlyph(std::uint8_t byte);

}  // namespace logvane
