// The log reader on any bytes, the round trip of the lines it writes itself, and the running
// figures counted from whatever the lines hold.
#include <numeric>

#include "contest/contest_figures.h"
#include "fuzz_check.h"
#include "storage/log_file.h"

using namespace logvane;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    // One set of figures takes in the whole input, so the checks after the loop see the sum of all
    // its lines.
    ContestFigures figures;
    long long contacts = 0;
    for (const std::string& line : splitLogLines(fuzz::asText(data, size))) {
        fuzz::require(line.find("\r\n") == std::string::npos, "a split line holds no CR LF");
        const ParsedLogLine parsed = parseLogLine(line);
        // The written form is compared, not the input line: arbitrary bytes need not be laid out
        // as the writer does it, but one pass through the writer must settle them.
        const std::string written = formatLogLine(parsed.record);
        fuzz::require(written.size() == kLogLineLength, "a log line is 51 characters");
        const ParsedLogLine again = parseLogLine(written);
        fuzz::require(again.record == parsed.record, "a written line reads back as its record");
        fuzz::require(formatLogLine(again.record) == written,
                      "a written line survives a round trip");
        fuzz::require(again.band == parsed.band, "the band mark reads back the same");
        figures.add(parsed.record);
        // Counts every split line, readable or not, to match the add above; the band total below
        // relies on that.
        ++contacts;
    }
    figures.startSession();
    // The first minute of the day, 21:00 and the last minute, 1439, so the figures are also asked
    // for at both ends of the day.
    for (int minute : {0, 21 * 60, 23 * 60 + 59}) {
        const FiguresNow now = figures.at(minute);
        fuzz::require(std::accumulate(now.bands.begin(), now.bands.end(), 0LL) == contacts,
                      "every contact is on one band");
        fuzz::require(
            now.onMinutes >= 0 && now.leftMinutes >= 0 && now.leftMinutes <= kOperatingLimitMinutes,
            "operating time is never negative");
        // Six is the number of ten-minute spans in an hour. Five contacts in the last ten minutes,
        // scaled to an hour, make 30, and the same five put at least 5 in the hour's figure, so 30
        // <= 6 * 5 just holds.
        fuzz::require(now.rate10 <= 6 * now.rate60, "the last 10 minutes are in the last 60");
        fuzz::require(!now.off || now.offMinutes >= 0, "an off period is not negative");
    }
    return 0;
}
