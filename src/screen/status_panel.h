#pragma once
// The three counters of the status panel: multipliers, valid QSOs and the score.

#include "console/console_services.h"
#include "contest/log_model.h"

namespace logvane {

// The counters of the status panel, rows 6 to 8, right-aligned in columns 71 to 77, in colour
// 15; colour 7 afterwards. A value too wide for the comma form is shown as plain digits, and
// one still too wide in thousands, millions, ... with its letter ("12345K"). The multiplier and
// score leave the cursor after the value; the valid QSO count puts it back where it was.
void showMultiplierCount(ConsoleServices& console, const ContestState& state);
void showValidQsoCount(ConsoleServices& console, const ContestState& state);
void showScore(ConsoleServices& console, const ContestState& state);

}  // namespace logvane
