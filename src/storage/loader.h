#pragma once
// Loading a previous log at start-up: counts and own exchange from the state file, contacts
// from the log file, worked sections from those contacts.

#include <optional>
#include <string>

#include "contest/log_model.h"
#include "storage/file_system.h"

namespace logvane {

// What start-up found out about the two files of the log.
struct LoadInputs {
    std::string logName, stateName;
    bool logFound = false, stateFound = false;
};

// What the loader reports while it reads a log, for whoever shows it; it draws nothing itself.
class LoadProgress {
  public:
    virtual ~LoadProgress() = default;
    // Reading of `logName` begins.
    virtual void startReading(const std::string& logName) = 0;
    // Scoring of the records read begins.
    virtual void startScoring() = 0;
    // True when a new count would be seen now; the loader reports only then, and the last.
    virtual bool countDue() = 0;
    // The serial number of the line being read.
    virtual void reading(long long serial) = 0;
    // The record (from 1) being scored.
    virtual void scoring(long long record) = 0;
};

// How the state file's count of contacts stands to the log's lines.
struct LogAgreement {
    // Level, or one contact behind after a commit stopped between its two writes.
    bool agrees = true;
    double stateNextSerial = 0;  // as the state file holds it
    long long logLines = 0;
    // The counts recomputed from the log's lines by the contest rules.
    long long recountValid = 0, recountMultipliers = 0;
};

// Rebuilds the state, log and section table from the files that were found, reporting its
// progress. nextSerial ends one past the last line read; score is left to the
// caller. When the state file was written just before the last line (a commit that stopped
// between its two writes), that contact is counted here as its commit would have counted it.
// Returns the message for a state file that is damaged, a log with bytes after a code 26 or a
// file that cannot be read; then nothing it was given has changed. Files that disagree in any
// other way load with the state file's counts and are reported in `agreement`; a log that was
// not found is a log of no lines there.
std::optional<std::string> loadPreviousLog(LoadProgress& progress, FileSystem& files,
                                           const LoadInputs& inputs, ContestState& state,
                                           QsoLog& log, SectionTable& sections,
                                           LogAgreement* agreement = nullptr);

}  // namespace logvane
