/*
 * Builds a call history text from one or more logs. Every usable contact of every log goes into
 * one list, which is then sorted by call so that the last contact of each call can be picked in a
 * single pass. Text is written only after all logs have been read, so a failure returns an error
 * and no partial history.
 */
#include "export/history_export.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "contest/call_history.h"
#include "contest/exchange_parser.h"
#include "contest/section_lists.h"
#include "storage/file_system.h"
#include "storage/log_file.h"

namespace logvane {
namespace {

// Expects upper case, so the caller converts first. A blank inside the call or a lower-case letter
// fails.
bool isCallText(std::string_view call) {
    return !call.empty() && std::all_of(call.begin(), call.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/';
    });
}

// A field of at most N characters, held in place.
template <std::size_t N>
struct ShortText {
    std::array<char, N> chars{};
    std::uint8_t length = 0;
    void set(std::string_view text) {
        // Longer text is cut to N characters. The length is kept in one byte, so N must not exceed
        // 255.
        length = static_cast<std::uint8_t>(std::min(text.size(), N));
        std::copy_n(text.begin(), length, chars.begin());
    }
    // Points into this object, so the view is good only while the entry stays where it is.
    std::string_view view() const { return {chars.data(), length}; }
};

struct HeardEntry {
    ShortText<QsoRecord::kCallsignWidth> call;
    ShortText<QsoRecord::kCheckWidth> check;
    ShortText<QsoRecord::kSectionWidth> section;
};

constexpr std::size_t kLogLineBytes = 53;  // a line of the log with its CR LF

}  // namespace

HistoryExport makeCallHistory(FileSystem& files, const std::vector<std::string>& logNames) {
    HistoryExport result;
    SectionGroups groups = builtInSections();
    // Both section lists are joined, so a section found in either is kept.
    groups.insert(groups.end(), currentSections().begin(), currentSections().end());
    SectionTable sections;
    sections.loadFrom(groups);

    // Every contact's entry in the order heard, held in place: a million calls take 24 MB, where
    // a map of strings took over 100.
    std::vector<HeardEntry> heard;
    for (const std::string& logName : logNames) {
        const FileRead read = files.readFile(logName, /*regularOnly=*/true);
        if (!read) {
            result.error = read.error->message();
            return result;
        }
        if (std::optional<std::size_t> line = misplacedEndOfFile(read.bytes)) {
            result.error = logName + ": line " + std::to_string(*line) +
                           " holds a code 26 (end of file) with more of the file after it";
            return result;
        }
        // Only an estimate that saves regrowth: a log of 5300 bytes makes room for 100 more
        // entries.
        heard.reserve(heard.size() + read.bytes.size() / kLogLineBytes);
        LogLineReader lines(read.bytes);
        for (std::string_view line; lines.next(line);) {
            const QsoRecord record = parseLogLine(line).record;
            const std::string call = upperCased(trimView(record.callsign()));
            if (!isCallText(call)) continue;
            HeardEntry entry;
            entry.call.set(call);
            const std::string_view check = trimView(record.check());
            if (isCheckToken(check)) entry.check.set(check);
            const std::string section = upperCased(trimView(record.section()));
            // An unknown section stays blank, but the contact still counts as the call's latest.
            if (!section.empty() && sections.findSection(section) != 0) entry.section.set(section);
            heard.push_back(entry);
        }
    }
    // Sorted by call, the contacts of one call keep their order: the last of each is its entry.
    std::stable_sort(heard.begin(), heard.end(), [](const HeardEntry& a, const HeardEntry& b) {
        return a.call.view() < b.call.view();
    });
    result.text = "# Call history made by logvane-export from " + std::to_string(logNames.size()) +
                  (logNames.size() == 1 ? " log" : " logs") + "\n";
    appendHistoryHeader(result.text);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        // Passes over an entry while the next has the same call. With K1AB, K1AB, W9XX, the second
        // and third are written. Nothing is merged: a blank check in the last contact stays blank
        // even if an earlier one had it.
        if (i + 1 < heard.size() && heard[i + 1].call.view() == heard[i].call.view()) continue;
        appendHistoryLine(result.text, heard[i].call.view(), heard[i].check.view(),
                          heard[i].section.view());
    }
    return result;
}

}  // namespace logvane
