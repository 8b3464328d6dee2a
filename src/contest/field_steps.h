#pragma once
// The dialogues on row 15 that ask for one field of the received exchange again until it can
// be logged, and the section lookup that asks until the section is one of the table.

#include <string>

#include "console/console_services.h"
#include "contest/exchange_parser.h"
#include "contest/log_model.h"

namespace logvane {

// Each step returns only once its field is acceptable; while it is not, the field's text and
// the step's prompt are shown on row 15 and the field is read again (an empty Enter or Esc
// keeps the failing text). The cursor is back where it was after every round. The re-enter
// key may abandon a step by throwing out of it.
// The number, logged as at least four digits.
void repromptNumber(ConsoleServices& console, ReceivedExchange& exchange);
// The precedence, one of the rules' letters (A, B or Q under the 1990 rules), asked for with
// the rules' prompt.
void repromptPrecedence(ConsoleServices& console, ReceivedExchange& exchange,
                        const ContestRules& rules);
// The call sign: one of the six first letters and at least one digit.
void repromptCallsign(ConsoleServices& console, ReceivedExchange& exchange);
// The two-digit check.
void repromptCheck(ConsoleServices& console, ReceivedExchange& exchange);

// Looks `section` up in the table (both sides trimmed), asking again with tone "L64FBFB"
// until it names a row; marks that row worked and sets lastSectionNew and lastSectionIndex.
// `section` keeps the operator's own text, not the table's abbreviation. With `retiredHints`
// (today's list), a retired abbreviation is asked again with what replaced it in place of
// "Invalid Data!".
void resolveSection(ConsoleServices& console, std::string& section, SectionTable& sections,
                    ContestState& state, bool retiredHints = false);

// The same question without marking anything: returns the row `section` names.
std::size_t askForSection(ConsoleServices& console, std::string& section,
                          const SectionTable& sections, bool retiredHints = false);

namespace tones {
constexpr const char* kUnknownSection = "L64FBFB";
}

}  // namespace logvane
