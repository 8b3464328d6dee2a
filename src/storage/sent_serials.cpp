/*
 * Turns contact numbers and their sent serials into text lines and back. One formatter serves both
 * the append of a single line and the rewrite of the whole file, so both write the same form. The
 * parser works on bytes alone; the reader puts the file access and the missing-file case in front
 * of it. A damaged line is counted and passed over, so the counters must be read beside the map.
 */
#include "storage/sent_serials.h"

#include <cerrno>
#include <cstdio>

#include "contest/exchange_parser.h"

namespace logvane {
namespace {

// Nine digits at most keep the value at 999999999 or less, so the sum cannot overflow. Leading
// zeros pass ("0017" gives 17); a sign, a blank or an empty field gives nothing.
std::optional<long long> digits(std::string_view text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::string sentSerialFileName(const std::string& logName) { return logName + ".SNT"; }

std::string sentSerialLine(long long number, const SentSerial& sent) {
    // The width of four pads but never cuts: 12345 keeps its five digits.
    char line[64];
    std::snprintf(line, sizeof line, "%04lld,%04lld,%c", number, sent.serial,
                  sent.confirmed ? 'C' : 'U');
    std::string text = line;
    if (!sent.operatorCall.empty()) text += "," + sent.operatorCall;
    return text + "\r\n";
}

std::optional<IoError> appendSentSerial(FileSystem& files, const std::string& path,
                                        long long number, const SentSerial& sent) {
    return appendDurably(files, path, sentSerialLine(number, sent));
}

SentSerialsRead parseSentSerials(std::string_view bytes) {
    SentSerialsRead read;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos) {
            // A stopped write may leave a line that looks whole but is cut: not trusted.
            read.unfinishedLine = true;
            break;
        }
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t first = line.find(',');
        const std::size_t second =
            first == std::string_view::npos ? first : line.find(',', first + 1);
        std::optional<long long> number, serial;
        std::string_view mark, operatorCall;
        bool operatorGood = true;
        // With fewer than two commas number and serial stay unset and the line counts as damaged
        // below. "0003,0017,C,N2BB" has its commas at 4 and 9, giving 3, 17 and "C,N2BB", which
        // the third comma splits again.
        if (second != std::string_view::npos) {
            number = digits(line.substr(0, first));
            serial = digits(line.substr(first + 1, second - first - 1));
            mark = line.substr(second + 1);
            if (const std::size_t third = mark.find(','); third != std::string_view::npos) {
                operatorCall = mark.substr(third + 1);
                mark = mark.substr(0, third);
                operatorGood = operatorCallAcceptable(operatorCall);
            }
        }
        if (!number || !serial || *number == 0 || *serial == 0 || (mark != "C" && mark != "U") ||
            !operatorGood) {
            ++read.damagedLines;
            continue;
        }
        // Assigning, not inserting, lets a later line replace an earlier one; a damaged later line
        // leaves the earlier entry standing.
        read.serials[*number] = SentSerial{*serial, mark == "C", std::string(operatorCall)};
    }
    return read;
}

SentSerialsRead readSentSerials(FileSystem& files, const std::string& path) {
    FileInfo info;
    // Only ENOENT means no file; after another failure the read below runs and reports its own
    // error.
    if (files.statPath(path, info, /*followLinks=*/true) == -ENOENT) return {};
    FileRead file = files.readFile(path, /*regularOnly=*/true);
    if (!file) {
        SentSerialsRead read;
        read.error = file.error;
        return read;
    }
    return parseSentSerials(file.bytes);
}

std::optional<IoError> rewriteSentSerials(FileSystem& files, const std::string& path,
                                          const SentSerials& serials) {
    std::string bytes;
    for (const auto& [number, sent] : serials) bytes += sentSerialLine(number, sent);
    return replaceDurably(files, path, bytes);
}

}  // namespace logvane
