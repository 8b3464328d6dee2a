/*
 * Turns entries of serial, frequency and mode into text lines and back, and keeps the file of
 * those lines in step with the log. frequencyLine makes every line written here, so an append, a
 * rewrite and a trimmed copy give the same bytes for the same entry. parseFrequencyFile is the
 * matching reader: it counts the lines it rejects instead of failing on them. No state is held
 * between calls; each one starts from the file on disk.
 */
#include "storage/frequency_file.h"

#include <cerrno>
#include <cstdio>
#include <limits>

namespace logvane {
namespace {

constexpr std::size_t kModeLength = 12;

// Decimal digits only, at most `maxDigits` of them.
std::optional<long long> digits(std::string_view text, std::size_t maxDigits) {
    // The length limit also keeps the sum below from overflowing: the callers ask for at most 12
    // digits, far inside a long long.
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Also the reader's test of a mode: one that this leaves unchanged is well formed, the empty one
// included.
std::string cleanMode(std::string_view mode) {
    std::string kept;
    for (char c : mode) {
        const bool letterOrDigit =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (letterOrDigit && kept.size() < kModeLength) kept += c;
    }
    return kept;
}

}  // namespace

std::string frequencyFileName(const std::string& logName) { return logName + ".FRQ"; }

std::string frequencyLine(long long serial, const ContactFrequency& frequency) {
    // Room for two long long values of up to 20 characters each, the two commas and the closing
    // null.
    char start[64];
    // Four digits is the least width, not a limit: 12345 keeps all five. A negative frequency goes
    // out as 0, since the reader refuses a minus sign.
    std::snprintf(start, sizeof start, "%04lld,%lld,", serial,
                  static_cast<long long>(frequency.hz < 0 ? 0 : frequency.hz));
    return start + cleanMode(frequency.mode) + "\r\n";
}

std::optional<IoError> appendFrequency(FileSystem& files, const std::string& path, long long serial,
                                       const ContactFrequency& frequency) {
    return appendDurably(files, path, frequencyLine(serial, frequency));
}

FrequencyFileRead parseFrequencyFile(std::string_view bytes, long long contactCount) {
    FrequencyFileRead read;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        if (end == std::string_view::npos) {
            // A stopped write leaves a line that may look whole but is cut; it is not trusted.
            read.unfinishedLine = true;
            break;
        }
        bytes.remove_prefix(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t first = line.find(',');
        // With no first comma the second is absent too, so serial and hz stay empty and the line
        // counts as damaged.
        const std::size_t second =
            first == std::string_view::npos ? first : line.find(',', first + 1);
        std::optional<long long> serial, hz;
        std::string_view mode;
        if (second != std::string_view::npos) {
            serial = digits(line.substr(0, first), 9);
            hz = digits(line.substr(first + 1, second - first - 1), 12);
            mode = line.substr(second + 1);
        }
        // The mode is all that follows the second comma, so "0001,7025000,CW,5" is damaged: its
        // mode "CW,5" holds a comma. An empty line is damaged as well.
        if (!serial || !hz || *serial == 0 || cleanMode(mode) != mode) {
            ++read.damagedLines;
            continue;
        }
        if (*serial > contactCount) {
            ++read.beyondLog;
            continue;
        }
        read.frequencies[*serial] = ContactFrequency{*hz, std::string(mode)};
    }
    return read;
}

FrequencyFileRead readFrequencyFile(FileSystem& files, const std::string& path,
                                    long long contactCount) {
    FileInfo info;
    // Only ENOENT means missing; after any other stat failure the read below decides and gives the
    // error.
    if (files.statPath(path, info, /*followLinks=*/true) == -ENOENT) {
        FrequencyFileRead read;
        read.missing = true;
        return read;
    }
    FileRead file = files.readFile(path, /*regularOnly=*/true);
    if (!file) {
        FrequencyFileRead read;
        read.error = file.error;
        return read;
    }
    return parseFrequencyFile(file.bytes, contactCount);
}

std::optional<IoError> rewriteFrequencyFile(FileSystem& files, const std::string& path,
                                            const FrequencyTable& frequencies) {
    std::string bytes;
    for (const auto& [serial, frequency] : frequencies) bytes += frequencyLine(serial, frequency);
    return replaceDurably(files, path, bytes);
}

FrequencyFileChange frequenciesWithin(FileSystem& files, const std::string& path,
                                      long long contactCount) {
    FrequencyFileChange change;
    FileInfo info;
    if (files.statPath(path, info, /*followLinks=*/true) == -ENOENT) return change;
    const FileRead file = files.readFile(path, /*regularOnly=*/true);
    if (!file) {
        change.error = file.error;
        return change;
    }
    std::string bytes;
    // The loop keeps the whole returned temporary alive because it binds directly to a member of
    // it.
    for (const auto& [serial, frequency] : parseFrequencyFile(file.bytes, contactCount).frequencies)
        bytes += frequencyLine(serial, frequency);
    // Repeated, unordered, damaged or cut lines make the bytes differ too. When no good line is
    // left of a file with content, the result is an empty string, not an absent one.
    if (bytes != file.bytes) change.bytes = std::move(bytes);
    return change;
}

std::optional<IoError> updateFrequencyFile(FileSystem& files, const std::string& path,
                                           long long contactCount,
                                           const std::function<void(FrequencyTable&)>& change) {
    // Read without a bound: a deletion moves later serials down into the new count.
    FrequencyFileRead read = readFrequencyFile(files, path, std::numeric_limits<long long>::max());
    // Going on with an unread file would replace it by a table lacking its entries.
    if (read.error) return read.error;
    change(read.frequencies);
    // This comes after `change`: when contact 3 of 5 is deleted the count is 4, and serial 5 must
    // first move to 4 to be kept.
    std::erase_if(read.frequencies,
                  [contactCount](const auto& entry) { return entry.first > contactCount; });
    if (read.missing && read.frequencies.empty()) return std::nullopt;
    return rewriteFrequencyFile(files, path, read.frequencies);
}

}  // namespace logvane
