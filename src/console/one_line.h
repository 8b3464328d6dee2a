#pragma once
// Outside text quoted in a one-line message.

#include <cstddef>
#include <string>
#include <string_view>

namespace logvane {

// `text` with every control character written out, so that a message quoting it stays one line
// and cannot move the terminal's cursor: C0 and DEL as \xNN, U+0080 to U+009F in UTF-8 as
// \u00NN, and a byte 0x80 to 0x9F that is not part of a UTF-8 character as \xNN. Every other
// byte is kept.
std::string escapeControls(std::string_view text);

// True when `text` holds a character that escapeControls writes out.
bool hasControlCharacter(std::string_view text);

// The start of `text` escaped as by escapeControls, at most `limit` bytes of it once escaped,
// never cutting a character, with "..." after it when something was cut.
std::string shortExcerpt(std::string_view text, std::size_t limit);

}  // namespace logvane
