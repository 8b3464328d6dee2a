#pragma once
// Loading a previous log at start-up: counts and own exchange from the state file, contacts
// from the log file, worked sections from those contacts.

#include <optional>
#include <string>

#include "console/console_services.h"
#include "contest/log_model.h"
#include "storage/file_system.h"

namespace logvane {

// What start-up found out about the two files of the log.
struct LoadInputs {
    std::string logName, stateName;
    bool logFound = false, stateFound = false;
};

// Rebuilds the state, log and section table from the files that were found, showing its
// progress on row 24. nextSerial ends one past the last line read; score is left to the
// caller. When the state file was written just before the last line (a commit that stopped
// between its two writes), that contact is counted here as its commit would have counted it.
// Returns the message for a state file that is damaged or a file that cannot be read; then
// nothing it was given has changed.
std::optional<std::string> loadPreviousLog(ConsoleServices& console, FileSystem& files,
                                           const LoadInputs& inputs, ContestState& state,
                                           QsoLog& log, SectionTable& sections);

}  // namespace logvane
