#include "storage/call_history_file.h"

#include "contest/section_lists.h"
#include "storage/file_system.h"

namespace logvane {

CallHistoryFile readCallHistoryFile(FileSystem& files, const std::string& path,
                                    const std::string& sections) {
    CallHistoryFile result;
    // A FIFO or a device would block the start or never end; only a plain file is a history.
    const FileRead read = files.readFile(path, true);
    if (!read) {
        result.error = "cannot read the call history " + read.error->message();
        return result;
    }
    // A resumed log may keep a section list of its own; the entry keeps a section of either
    // list, and the entry line takes it only when the list in force has it.
    SectionGroups groups = builtInSections();
    if (sections == "current") groups = currentSections();
    const SectionGroups& other = sections == "current" ? builtInSections() : currentSections();
    groups.insert(groups.end(), other.begin(), other.end());
    SectionTable table;
    table.loadFrom(groups);
    CallHistory::Read parsed = CallHistory::fromText(read.bytes, table);
    if (!parsed.error.empty()) {
        result.error = "the call history " + path + " " + parsed.error;
        return result;
    }
    result.badLines = parsed.badLines;
    result.history = std::make_shared<const CallHistory>(std::move(parsed.history));
    return result;
}

}  // namespace logvane
