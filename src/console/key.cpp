/*
 * Translates between script text and key values, in both directions from the same two name tables.
 * parseKeyNotation walks the text and hands each bracketed name to namedItem, which tries the
 * tables first and then the numbered forms through numberAfter. keyNotation searches the tables
 * from key to name, and falls back to the bare character or a numbered form when no name fits.
 */
#include "console/key.h"

#include <array>
#include <charconv>

namespace logvane {
namespace {

struct NamedKey {
    std::string_view name;
    Key key;
};

constexpr std::array<NamedKey, 23> kNamedKeys{{
    {"ret", Key::character(keycode::Enter)},
    {"esc", Key::character(keycode::Esc)},
    {"bs", Key::character(keycode::Backspace)},
    {"del", Key::character(keycode::Delete)},
    {"tab", Key::character(keycode::Tab)},
    {"ctrl-a", Key::character(keycode::CtrlA)},
    {"lt", Key::character('<')},
    {"f1", Key::extended(scan::F1)},
    {"f2", Key::extended(scan::F2)},
    {"f3", Key::extended(scan::F3)},
    {"f4", Key::extended(scan::F4)},
    {"f5", Key::extended(scan::F5)},
    {"f6", Key::extended(scan::F6)},
    {"f7", Key::extended(scan::F7)},
    {"f8", Key::extended(scan::F8)},
    {"f9", Key::extended(scan::F9)},
    {"f10", Key::extended(scan::F10)},
    {"f11", Key::extended(scan::F11)},
    {"f12", Key::extended(scan::F12)},
    {"up", Key::extended(scan::Up)},
    {"down", Key::extended(scan::Down)},
    {"left", Key::extended(scan::Left)},
    {"right", Key::extended(scan::Right)},
}};

// Searched after kNamedKeys, so where both tables hold the same key the first one's name wins: the
// Enter key is written as ret, though enter is read as well.
constexpr std::array<NamedKey, 18> kMoreKeys{{
    {"s-f1", Key::extended(scan::ShiftF1)},
    {"s-f2", Key::extended(scan::ShiftF1 + 1)},
    {"s-f3", Key::extended(scan::ShiftF1 + 2)},
    {"s-f4", Key::extended(scan::ShiftF1 + 3)},
    {"s-f5", Key::extended(scan::ShiftF1 + 4)},
    {"s-f6", Key::extended(scan::ShiftF1 + 5)},
    {"s-f7", Key::extended(scan::ShiftF1 + 6)},
    {"s-f8", Key::extended(scan::ShiftF1 + 7)},
    {"s-f9", Key::extended(scan::ShiftF1 + 8)},
    {"s-f10", Key::extended(scan::ShiftF10)},
    {"s-f11", Key::extended(scan::ShiftF11)},
    {"s-f12", Key::extended(scan::ShiftF12)},
    {"home", Key::extended(scan::Home)},
    {"end", Key::extended(scan::End)},
    {"pgup", Key::extended(scan::PageUp)},
    {"pgdn", Key::extended(scan::PageDown)},
    {"ins", Key::extended(scan::Insert)},
    {"enter", Key::character(keycode::Enter)},
}};

// Gives a number only when the whole rest of the name reads as one that is not negative: "wait
// 250" yields 250, while "wait ", "wait 5x", "wait -1" and a value too large for 64 bits yield
// nullopt.
std::optional<std::int64_t> numberAfter(std::string_view name, std::string_view prefix) {
    if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::string_view digits = name.substr(prefix.size());
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() || value < 0)
        return std::nullopt;
    return value;
}

std::optional<ScriptItem> namedItem(std::string_view name) {
    for (const NamedKey& k : kNamedKeys)
        if (k.name == name) return ScriptItem{k.key};
    for (const NamedKey& k : kMoreKeys)
        if (k.name == name) return ScriptItem{k.key};
    if (auto ms = numberAfter(name, "wait ")) return ScriptItem{ScriptWait{*ms}};
    if (auto c = numberAfter(name, "code ")) {
        // Code 0 is shut out because it would make the key an extended one, and the range is
        // checked before the cast to int could cut the number down.
        if (*c >= 1 && *c <= 255) return ScriptItem{Key::character(static_cast<int>(*c))};
        return std::nullopt;
    }
    if (auto s = numberAfter(name, "scan ")) {
        if (*s >= 1 && *s <= 255) return ScriptItem{Key::extended(static_cast<int>(*s))};
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<ScriptItem>> parseKeyNotation(std::string_view text, std::string* error) {
    std::vector<ScriptItem> items;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, a byte above 127 would otherwise become a negative code.
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0) {
            // Code 0 is how an extended key begins; a bare one is no key at all.
            if (error) *error = "a NUL byte at position " + std::to_string(i) + " is not a key";
            return std::nullopt;
        }
        if (c != '<') {
            items.emplace_back(Key::character(c));
            continue;
        }
        std::size_t close = text.find('>', i + 1);
        if (close == std::string_view::npos) {
            if (error) *error = "unterminated '<' at position " + std::to_string(i);
            return std::nullopt;
        }
        // The name runs to the first '>', so empty brackets give an empty name, which is refused
        // as unknown.
        std::string_view name = text.substr(i + 1, close - i - 1);
        auto item = namedItem(name);
        if (!item) {
            if (error) *error = "unknown key name <" + std::string(name) + ">";
            return std::nullopt;
        }
        items.push_back(*item);
        // Stops on the '>' and lets the loop's ++i step past it: in "<f1>A", i goes from 0 to 3,
        // then to 4, the 'A'.
        i = close;
    }
    return items;
}

std::string keyNotation(Key key) {
    // The tables come first so that '<' gets its name lt; as a bare character it would open a name
    // when read back.
    for (const NamedKey& k : kNamedKeys)
        if (k.key == key) return "<" + std::string(k.name) + ">";
    for (const NamedKey& k : kMoreKeys)
        if (k.key == key) return "<" + std::string(k.name) + ">";
    if (key.isExtended()) return "<scan " + std::to_string(key.scan) + ">";
    if (key.code >= 32 && key.code < 127) return std::string(1, static_cast<char>(key.code));
    return "<code " + std::to_string(key.code) + ">";
}

}  // namespace logvane
