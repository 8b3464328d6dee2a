// The log reader on any bytes, and the round trip of the lines it writes itself.
#include "fuzz_check.h"
#include "storage/log_file.h"

using namespace logvane;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    for (const std::string& line : splitLogLines(fuzz::asText(data, size))) {
        fuzz::require(line.find("\r\n") == std::string::npos, "a split line holds no CR LF");
        const ParsedLogLine parsed = parseLogLine(line);
        const std::string written = formatLogLine(parsed.record);
        fuzz::require(written.size() == kLogLineLength, "a log line is 51 characters");
        const ParsedLogLine again = parseLogLine(written);
        fuzz::require(again.record == parsed.record, "a written line reads back as its record");
        fuzz::require(formatLogLine(again.record) == written, "a written line survives a round trip");
        fuzz::require(again.band == parsed.band, "the band mark reads back the same");
    }
    return 0;
}
