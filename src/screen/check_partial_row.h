#pragma once
// Row 3 while the received line is typed: the known calls that contain the call being typed.

#include <string_view>

#include "console/console_services.h"
#include "contest/call_history.h"
#include "contest/check_partial.h"
#include "contest/log_model.h"

namespace logvane {

// Redraws row 3 for the received line typed so far: from column 2, the calls of the log that
// contain its last token in colour 12, then those of `list` (nullptr for none) in colour 7,
// one blank apart, as many whole calls as fit in 78 columns; the rest of the row is blanked.
// A token shorter than three characters blanks the row. Cursor and colour 7 restored.
// With `history` (nullptr for none), the calls one character away from that token in the log
// (colour 12), then in `list` or `history` (colour 7) follow, when the token itself is in none
// of them; with `partials` false only those are shown.
void showCheckPartial(ConsoleServices& console, std::string_view line, const QsoLog& log,
                      const CheckPartial* list, const CallHistory* history = nullptr,
                      bool partials = true);

// Blanks the 78 columns of row 3; cursor and colour 7 restored.
void clearCheckPartial(ConsoleServices& console);

}  // namespace logvane
