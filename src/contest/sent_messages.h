#pragma once
// The messages sent on the free function keys: which keys may carry one, the fields a text
// may hold and how they are filled, and what Morse can send of the result.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "console/key.h"
#include "contest/rules.h"

namespace logvane {

// The values of the fields at the moment a message is sent.
struct MessageFields {
    std::string mycall, call, nr, prec, check, section;
};

// Key names ("F2", "Shift-F1") of the keys that may carry a message, to the texts.
using MessageTexts = std::map<std::string, std::string>;

// The texts bound when the configuration binds none: CQ, the exchange, TU, repeats.
const MessageTexts& defaultMessages();

// The key a message key name stands for; nullopt for a name that is no key at all. F1, F3,
// F5, F7 and F10 are keys, but taken (messageKeyTaken).
std::optional<Key> messageKey(std::string_view name);
// True for the keys the program already gives a meaning.
bool messageKeyTaken(std::string_view name);

// Why a text cannot be bound to the key of this name ("F3 is taken", "unknown field
// {nmbr}"), or nullopt when it can.
std::optional<std::string> messageProblem(std::string_view keyName, std::string_view text);

// Why a text cannot be sent ("unknown field {nmbr}", "unclosed field {call (no } closes it)"),
// or nullopt when every field is known and closed.
std::optional<std::string> messageFieldProblem(std::string_view text);

// The text with every known field ({mycall} {call} {nr} {prec} {check} {section} {exch})
// replaced by its value; anything else is kept as written.
std::string fillMessage(std::string_view text, const MessageFields& fields);

// The call sign token of a received line typed so far, as the parser reads the line under
// `rules`; empty when it holds none.
std::string callOfLine(std::string_view line, const ContestRules& rules);

// The {call} of a message: that of the line typed so far, or, when nothing is typed, the call
// of the last contact (`lastCall`, blanks allowed around it).
std::string messageCall(std::string_view typedLine, std::string_view lastCall,
                        const ContestRules& rules);

// A text cut to what Morse can send: capitals, digits, blanks and the usual signs.
struct MorseText {
    std::string text;
    bool dropped = false;  // some character could not be sent and is gone
};
MorseText morseSendable(std::string_view text);

}  // namespace logvane
