#pragma once
// A call history made from finished logs: the check and section each call gave last.

#include <string>
#include <vector>

namespace logvane {

class FileSystem;

struct HistoryExport {
    std::string text;   // the history file's contents
    std::string error;  // the log that could not be read, and why; empty: made
};

// Reads each log in `logNames`, in the order given, oldest first: a call's entry is that of its
// last contact, in the last log that has it. Only the call, the check and the section are
// written, never a serial or a precedence; a check that is not two digits or a section of
// neither section list is left blank, and a line without a call is skipped.
HistoryExport makeCallHistory(FileSystem& files, const std::vector<std::string>& logNames);

}  // namespace logvane
