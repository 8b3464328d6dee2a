#pragma once
// Where a TOML syntax error stands, for its message: the parser tells only the line, and the
// operator needs the key with its table ("keyer.wpm") to find it.

#include <string>
#include <string_view>

namespace logvane::config {

// The key being set at line `line` (from 1) of `text`, with the table in force there
// ("keyer.wpm" on "wpm = 99999999999999999999" after "[keyer]"): the key written at the start of
// the line, or, on a line inside a value that spans lines, the key of that value. Empty when the
// line sets none (a table header, a line that is no key = value).
std::string keyAtLine(std::string_view text, long line);

}  // namespace logvane::config
