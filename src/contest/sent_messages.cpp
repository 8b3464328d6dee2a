/*
 * Decides which function keys can carry a message, checks the message text, fills its fields and
 * reduces the result to what Morse can send. walkFields is the one scanner of "{name}" and
 * fieldValue the one list of names, and both the check and the filling go through them, so they
 * agree on what a field is. A text is meant to pass messageProblem when it is bound, then go
 * through fillMessage and morseSendable when it is sent.
 */
#include "contest/sent_messages.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "console/morse.h"
#include "console/one_line.h"
#include "contest/exchange_parser.h"
#include "contest/log_model.h"

namespace logvane {
namespace {

// messageProblem spells these keys out in its refusal, so a change here needs one there. Whole
// names are compared: "Shift-F3" stays free although "F3" is taken.
constexpr std::array<std::string_view, 5> kTakenKeys{"F1", "F3", "F5", "F7", "F10"};

// How much of a name a refusal quotes.
constexpr std::size_t kEchoedName = 20;

// nullopt means the name is unknown; a known field with nothing in it gives an empty string.
// messageFieldProblem depends on that difference. A new field is added here and in MessageFields.
std::optional<std::string> fieldValue(std::string_view name, const MessageFields& f) {
    if (name == "mycall") return f.mycall;
    if (name == "call") return f.call;
    if (name == "nr") return f.nr;
    if (name == "prec") return f.prec;
    if (name == "check") return f.check;
    if (name == "section") return f.section;
    if (name == "exch")
        return f.nr + " " + f.prec + " " + f.mycall + " " + f.check + " " + f.section;
    return std::nullopt;
}

// Calls `each(name)` for every "{name}" in the text, `plain(piece)` for the text between.
template <typename Field, typename Plain>
void walkFields(std::string_view text, Field each, Plain plain) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t open = text.find('{', at);
        // With no "{" left, close becomes npos as well, so the one test below covers both a
        // missing "{" and a missing "}".
        std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) {
            plain(text.substr(at));
            return;
        }
        // "TU {mycall}!" gives plain "TU ", each "mycall", then plain "!" from the next round. The
        // piece is empty when a field starts the text or follows another directly.
        plain(text.substr(at, open - at));
        each(text.substr(open + 1, close - open - 1));
        at = close + 1;
    }
}

}  // namespace

const MessageTexts& defaultMessages() {
    static const MessageTexts texts{
        {"F2", "CQ SS {mycall} {mycall} SS"},
        {"F4", "{call} {nr} {prec} {mycall} {check} {section}"},
        {"F6", "TU {mycall}"},
        {"F8", "?"},
        {"F9", "NR?"},
        {"F11", "{mycall}"},
    };
    return texts;
}

std::optional<Key> messageKey(std::string_view name) {
    constexpr std::array<int, 12> plain{scan::F1, scan::F2,  scan::F3,  scan::F4,
                                        scan::F5, scan::F6,  scan::F7,  scan::F8,
                                        scan::F9, scan::F10, scan::F11, scan::F12};
    bool shifted = name.substr(0, 6) == "Shift-";
    if (shifted) name.remove_prefix(6);
    // At most two digits pass, so number stays below 100 and cannot overflow.
    if (name.size() < 2 || name.size() > 3 || name[0] != 'F') return std::nullopt;
    int number = 0;
    for (char c : name.substr(1)) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        number = number * 10 + (c - '0');
    }
    // The test for a leading zero refuses "F01", which would otherwise be a second spelling of F1
    // that messageKeyTaken does not recognise.
    if (number < 1 || number > 12 || name[1] == '0') return std::nullopt;
    if (!shifted) return Key::extended(plain[static_cast<std::size_t>(number - 1)]);
    // Counts up from ShiftF1, so the codes for Shift-F1 to Shift-F10 must be consecutive; the last
    // two have constants of their own.
    if (number <= 10) return Key::extended(scan::ShiftF1 + number - 1);
    return Key::extended(number == 11 ? scan::ShiftF11 : scan::ShiftF12);
}

bool messageKeyTaken(std::string_view name) {
    for (std::string_view taken : kTakenKeys)
        if (name == taken) return true;
    return false;
}

std::optional<std::string> messageProblem(std::string_view keyName, std::string_view text) {
    if (!messageKey(keyName))
        return shortExcerpt(keyName, kEchoedName) +
               " is not a function key (F2 ... F12, Shift-F1 ... Shift-F12)";
    if (messageKeyTaken(keyName))
        return std::string(keyName) + " is taken (F1, F3, F5, F7 and F10 keep their meanings)";
    return messageFieldProblem(text);
}

std::optional<std::string> messageFieldProblem(std::string_view text) {
    std::optional<std::string> problem;
    // Its values are all empty: only whether a name is known matters here.
    const MessageFields none;
    walkFields(
        text,
        [&](std::string_view name) {
            if (!problem && !fieldValue(name, none))
                problem = "unknown field {" + shortExcerpt(name, kEchoedName) + "}";
        },
        [](std::string_view) {});
    // A "{" that no "}" closes would go out as typed, a field the operator meant to fill.
    const std::size_t lastClose = text.rfind('}');
    // Looks behind the last "}" only, as an earlier "{" has already been read as a field. In
    // "{call} {nr" the last "}" is at 5 and the "{" at 7, so "nr" is quoted. An unknown field
    // found first takes precedence.
    const std::size_t open =
        text.find('{', lastClose == std::string_view::npos ? 0 : lastClose + 1);
    if (!problem && open != std::string_view::npos)
        problem = "unclosed field {" + shortExcerpt(text.substr(open + 1), kEchoedName) +
                  " (no } closes it)";
    return problem;
}

// Values are appended and not scanned again, so braces inside a value stay as they are.
std::string fillMessage(std::string_view text, const MessageFields& fields) {
    std::string out;
    walkFields(
        text,
        [&](std::string_view name) {
            if (std::optional<std::string> value = fieldValue(name, fields))
                out += *value;
            else
                out += "{" + std::string(name) + "}";
        },
        [&](std::string_view piece) { out += piece; });
    return out;
}

std::string callOfLine(std::string_view line, const ContestRules& rules) {
    ReceivedExchange exchange = parseExchange(line, rules);
    // The marker is turned into an empty string so that it cannot end up in a message as a call.
    if (exchange.callsign == notFoundMarker) return {};
    return trim(exchange.callsign);
}

std::string messageCall(std::string_view typedLine, std::string_view lastCall,
                        const ContestRules& rules) {
    // A line with text but no call gives an empty call; it does not fall back to lastCall, which
    // belongs to another contact.
    return isBlankLine(typedLine) ? trim(lastCall) : callOfLine(typedLine, rules);
}

MorseText morseSendable(std::string_view text) {
    MorseText out;
    for (char c : text) {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char may hold.
        char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (up == ' ' || morseHas(up))
            out.text.push_back(up);
        else
            out.dropped = true;
    }
    return out;
}

}  // namespace logvane
