#include "storage/printer_log.h"

#include "storage/log_file.h"

namespace logvane {

std::string formatPrinterLine(const QsoRecord& record, std::string_view serialText) {
    // Columns 1-19 of the log line are band mark, time mark, UTC time and their separators.
    constexpr std::size_t kBeforeSerial = 19;
    const std::string logLine = formatLogLine(record);
    return logLine.substr(0, kBeforeSerial) + fixedWidth(serialText, 4) + "  " +
           logLine.substr(kBeforeSerial);
}

}  // namespace logvane
