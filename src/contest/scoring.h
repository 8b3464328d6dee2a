#pragma once
// What a contact is worth: the duplicate rule, the on-demand needed check, the score and the
// three counters of the status panel.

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

// The counters of the status panel, rows 6 to 8, right-aligned in columns 71 to 77, in colour
// 15; colour 7 afterwards. A value too wide for the comma form is shown as plain digits, and
// one still too wide in thousands, millions, ... with its letter ("12345K"). The multiplier and
// score leave the cursor after the value; the valid QSO count puts it back where it was.
void showMultiplierCount(ConsoleServices& console, const ContestState& state);
void showValidQsoCount(ConsoleServices& console, const ContestState& state);
void showScore(ConsoleServices& console, const ContestState& state);

// Decimal digits with a comma between groups of three: 1234 -> "1,234", -5 -> "-5".
std::string groupThousands(long long value);

}  // namespace logvane
