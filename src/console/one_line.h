#pragma once
// Outside text quoted in a one-line message.

#include <string>
#include <string_view>

namespace logvane {

// `text` with every control character (below 32, and 127) written as \xNN, so that a message
// quoting it stays one line and cannot move the terminal's cursor.
std::string escapeControls(std::string_view text);

}  // namespace logvane
