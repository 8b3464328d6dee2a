#pragma once
// Replacing the log file and then its state file (after the operator changed a contact) so that
// a stop at any moment leaves the old pair or the new one. A note beside the log, written first,
// holds the new state line and the new log's length and checksum; start-up finishes what the
// note describes when the log on disk is the new one, and drops the note otherwise.

#include <optional>
#include <string>

#include "console/io_error.h"
#include "contest/log_model.h"
#include "storage/file_system.h"

namespace logvane {

// The note beside `logName`.
std::string replacementNotePathFor(const std::string& logName);

// The bytes of the log file for `log`: every record's line and CR LF.
std::string logFileBytes(const QsoLog& log);

class LogReplacement {
  public:
    // Takes the log's bytes and the state line now; later changes in memory do not follow.
    LogReplacement(FileSystem& files, std::string logName, std::string stateName, const QsoLog& log,
                   const ContestState& state);

    // Runs the steps still to do: the note, the log, the state file, the note's removal, each
    // durable. A failing step returns its error (naming the file) and runs first at the next
    // call; nothing done before it is undone.
    std::optional<IoError> run();
    bool done() const { return step_ == kSteps; }

  private:
    static constexpr int kSteps = 4;
    FileSystem& files_;
    std::string logName_, stateName_, logBytes_, stateBytes_;
    int step_ = 0;
};

// At start-up, before the log is read: when a note is there and the log is the one it
// describes, the state file is written from it; the note is then removed. An error names the
// file that could not be written; the note then stays for the next start.
std::optional<IoError> settleLogReplacement(FileSystem& files, const std::string& logName,
                                            const std::string& stateName);

}  // namespace logvane
