#pragma once
// What a contact is worth: the duplicate rule, the on-demand needed check and the score.

#include <string>
#include <string_view>

#include "console/console_services.h"
#include "contest/log_model.h"
#include "contest/rules.h"

namespace logvane {

// Trims `callsign` in place, then tells whether a contact with that call sign is already in
// the log, on any band.
bool isDuplicate(std::string_view callsign, const QsoLog& log);

// Flashes "DUPE" when the call sign of the line typed so far (the token parseExchange takes as
// the call under `rules`; the whole trimmed text when it has none) is that of a logged contact
// and "NEEDED" otherwise, each for 500 ms; the typed text is not changed.
void checkNeeded(ConsoleServices& console, const std::string& typed, const QsoLog& log,
                 const ContestRules& rules);

// score = multiplierCount x validQsoCount x 2.
void recomputeScore(ContestState& state);

// Decimal digits with a comma between groups of three: 1234 -> "1,234", -5 -> "-5".
std::string groupThousands(long long value);
// The same for a text of digits alone: "1234567" -> "1,234,567".
std::string groupDigits(std::string_view digits);

}  // namespace logvane
