#pragma once
// The call history file named at start-up, read once, whole, before the screen is taken over.

#include <cstddef>
#include <memory>
#include <string>

#include "contest/call_history.h"

namespace logvane {

class FileSystem;

struct CallHistoryFile {
    std::shared_ptr<const CallHistory> history;  // null when refused
    std::size_t badLines = 0;
    std::string error;  // "cannot read the call history FILE: reason"; empty: read
};

// Reads `path` (a regular file only); a section is kept when either section list has it
// (`sections`, "1990" or "current", is looked in first).
CallHistoryFile readCallHistoryFile(FileSystem& files, const std::string& path,
                                    const std::string& sections);

}  // namespace logvane
