#pragma once
// The printer line of a contact: the log line with the serial number sent put in after the
// UTC time.

#include <string>
#include <string_view>

#include "contest/log_model.h"

namespace logvane {

// Length of a printer line without its line end.
constexpr std::size_t kPrinterLineLength = 57;

// The 57-character line of `record` sent as `serialText`; a serial of five digits or more
// shows its first four.
std::string formatPrinterLine(const QsoRecord& record, std::string_view serialText);

}  // namespace logvane
