#pragma once
// The Morse code's signs and timing, for what a keyer can send and how long it takes.

#include <string_view>

namespace logvane {

// True for the characters Morse has a sign for (capitals, digits, the usual punctuation).
bool morseHas(char ch);

// How long a text takes at `wpm` words per minute, in milliseconds (PARIS timing: a dot is
// 1200 / wpm ms, a dash three dots, three between letters, seven between words). Characters
// without a sign count as blanks.
long long morseMs(std::string_view text, int wpm);

}  // namespace logvane
