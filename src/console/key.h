#pragma once
// Keys as the program sees them, and the text notation that test scripts use for them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace logvane {

// A key press in the PC keyboard's two forms: one character (code 1..255, scan 0), or code 0
// with the scan code of a key that has no character (function keys, arrows).
struct Key {
    int code = 0;
    int scan = 0;

    static constexpr Key character(int c) { return Key{c, 0}; }
    static constexpr Key extended(int s) { return Key{0, s}; }
    constexpr bool isExtended() const { return code == 0; }
    friend constexpr bool operator==(const Key&, const Key&) = default;
};

namespace scan {
constexpr int F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67,
              F10 = 68, F11 = 133, F12 = 134;
// Shift-F1..Shift-F10 are 84..93; Shift-F11 and Shift-F12 come after F12.
constexpr int ShiftF1 = 84, ShiftF10 = 93, ShiftF11 = 135, ShiftF12 = 136;
constexpr int Home = 71, Up = 72, PageUp = 73, Left = 75, Right = 77, End = 79, Down = 80,
              PageDown = 81, Insert = 82;
}  // namespace scan

namespace keycode {
constexpr int CtrlA = 1, CtrlC = 3, Backspace = 8, Tab = 9, Enter = 13, Esc = 27, Delete = 127;
}

// One item of a key script: a key, or a pause of some milliseconds.
struct ScriptWait {
    std::int64_t milliseconds = 0;
    friend bool operator==(const ScriptWait&, const ScriptWait&) = default;
};
using ScriptItem = std::variant<Key, ScriptWait>;

// Parses the key notation: plain characters stand for themselves; names in angle brackets
// are <ret> <esc> <bs> <del> <tab> <ctrl-a> <f1>..<f12> <s-f1>..<s-f12> <up> <down> <left> <right>
// <home> <end> <pgup> <pgdn> <ins> <lt> (a literal "<"), <code N> (character code N), <scan N>
// (extended key N) and <wait N> (N milliseconds). Returns nullopt, with the reason in
// *error when given, for an unknown or unterminated name.
std::optional<std::vector<ScriptItem>> parseKeyNotation(std::string_view text,
                                                        std::string* error = nullptr);

// The notation of one key, the inverse of parseKeyNotation for that key.
std::string keyNotation(Key key);

}  // namespace logvane
