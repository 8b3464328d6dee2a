#include "export/history_export.h"

#include <algorithm>
#include <map>

#include "contest/call_history.h"
#include "contest/exchange_parser.h"
#include "contest/section_lists.h"
#include "storage/file_system.h"
#include "storage/log_file.h"

namespace logvane {
namespace {

bool isCallText(std::string_view call) {
    return !call.empty() && std::all_of(call.begin(), call.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/';
    });
}

}  // namespace

HistoryExport makeCallHistory(FileSystem& files, const std::vector<std::string>& logNames) {
    HistoryExport result;
    SectionGroups groups = builtInSections();
    groups.insert(groups.end(), currentSections().begin(), currentSections().end());
    SectionTable sections;
    sections.loadFrom(groups);

    std::map<std::string, HistoryEntry> entries;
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
        LogLineReader lines(read.bytes);
        for (std::string_view line; lines.next(line);) {
            const QsoRecord record = parseLogLine(line).record;
            const std::string call = upperCased(trimView(record.callsign()));
            if (!isCallText(call)) continue;
            HistoryEntry entry;
            const std::string_view check = trimView(record.check());
            if (isCheckToken(check)) entry.check = std::string(check);
            const std::string section = upperCased(trimView(record.section()));
            if (!section.empty() && sections.findSection(section) != 0) entry.section = section;
            entries.insert_or_assign(call, std::move(entry));
        }
    }
    std::vector<std::pair<std::string, HistoryEntry>> sorted(entries.begin(), entries.end());
    result.text = "# Call history made by logvane-export from " + std::to_string(logNames.size()) +
                  (logNames.size() == 1 ? " log" : " logs") + "\n" + historyFileText(sorted);
    return result;
}

}  // namespace logvane
