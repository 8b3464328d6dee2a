/*
 * Looks characters up in a fixed table of signs and adds up how long a text takes to key. Both
 * public functions rest on morseOf, a linear search that knows letters only as capitals; morseMs
 * raises each character first, while morseHas takes it as given, so 'a' is timed like 'A' but
 * morseHas('a') is false.
 */
#include "console/morse.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace logvane {
namespace {

struct MorseSign {
    char ch;
    std::string_view code;
};

constexpr std::array<MorseSign, 55> kMorse{{
    {'A', ".-"},      {'B', "-..."},   {'C', "-.-."},   {'D', "-.."},     {'E', "."},
    {'F', "..-."},    {'G', "--."},    {'H', "...."},   {'I', ".."},      {'J', ".---"},
    {'K', "-.-"},     {'L', ".-.."},   {'M', "--"},     {'N', "-."},      {'O', "---"},
    {'P', ".--."},    {'Q', "--.-"},   {'R', ".-."},    {'S', "..."},     {'T', "-"},
    {'U', "..-"},     {'V', "...-"},   {'W', ".--"},    {'X', "-..-"},    {'Y', "-.--"},
    {'Z', "--.."},    {'0', "-----"},  {'1', ".----"},  {'2', "..---"},   {'3', "...--"},
    {'4', "....-"},   {'5', "....."},  {'6', "-...."},  {'7', "--..."},   {'8', "---.."},
    {'9', "----."},   {'.', ".-.-.-"}, {',', "--..--"}, {'?', "..--.."},  {'/', "-..-."},
    {'=', "-...-"},   {'+', ".-.-."},  {'-', "-....-"}, {'(', "-.--."},   {')', "-.--.-"},
    {'\'', ".----."}, {'"', ".-..-."}, {':', "---..."}, {';', "-.-.-."},  {'@', ".--.-."},
    {'!', "-.-.--"},  {'&', ".-..."},  {'_', "..--.-"}, {'$', "...-..-"}, {'*', "...-.-"},
}};

const MorseSign* morseOf(char ch) {
    for (const MorseSign& sign : kMorse)
        if (sign.ch == ch) return &sign;
    return nullptr;
}

}  // namespace

bool morseHas(char ch) { return morseOf(ch) != nullptr; }

// Counts in dot lengths, each element with the gap after it. "PARIS " makes 14 + 8 + 10 + 6 + 8
// for the letters and 4 for the blank, 50 units, or 3000 ms at 20 wpm.
long long morseMs(std::string_view text, int wpm) {
    long long units = 0;
    bool inWord = false;
    for (char c : text) {
        const MorseSign* sign =
            morseOf(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        if (!sign) {
            // Only the first blank after a letter counts; leading and repeated ones add nothing.
            if (inWord) units += 4;  // the word gap is seven, three of them already counted
            inWord = false;
            continue;
        }
        for (char element : sign->code) units += (element == '-' ? 3 : 1) + 1;
        units += 2;  // three between letters, one already counted
        inWord = true;
    }
    // Multiplying before dividing keeps the fraction of a dot, and a wpm below 1 counts as 1,
    // which avoids a division by zero.
    return units * 1200 / std::max(1, wpm);
}

}  // namespace logvane
