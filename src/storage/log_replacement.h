#pragma once
// Replacing the log file, then its state file and the side files a change touches (after the
// operator changed a contact) so that a stop at any moment leaves the old files or the new ones.
// A note beside the log, written first, holds the new log's length and checksum and the new
// bytes of every other file; the log's rename is the change. Start-up finishes what the note
// describes when the log on disk is the new one, and drops the note otherwise. So the files
// after the log are written over in place and synced, and the note is removed only after them.

#include <optional>
#include <string>
#include <vector>

#include "console/io_error.h"
#include "contest/log_model.h"
#include "storage/file_system.h"

namespace logvane {

// The note beside `logName`.
std::string replacementNotePathFor(const std::string& logName);

// The bytes of the log file for `log`: every record's line and CR LF.
std::string logFileBytes(const QsoLog& log);

// A file named after the log (`path` is the log's name and an extension, "DataFile.FRQ") that a
// change rewrites with the log, and its new bytes.
struct SideFileBytes {
    std::string path;
    std::string bytes;
};

class LogReplacement {
  public:
    // Takes the log's bytes, the state line and the side files now; later changes in memory do
    // not follow.
    LogReplacement(FileSystem& files, std::string logName, std::string stateName, const QsoLog& log,
                   const ContestState& state, std::vector<SideFileBytes> sideFiles = {});

    // Runs the steps still to do: the note, the log, the state file, each side file, the note's
    // removal, each durable. A failing step returns its error (naming the file) and runs first
    // at the next call; nothing done before it is undone.
    std::optional<IoError> run();
    bool done() const { return step_ == steps(); }

  private:
    int steps() const { return 4 + static_cast<int>(sideFiles_.size()); }
    FileSystem& files_;
    std::string logName_, stateName_, logBytes_, stateBytes_;
    std::vector<SideFileBytes> sideFiles_;
    int step_ = 0;
};

// At start-up, before the log is read: when a note is there and the log is the one it
// describes, the state file and the side files are written from it where they differ; the note
// is then removed. An error names the file that could not be written; the note then stays for
// the next start.
std::optional<IoError> settleLogReplacement(FileSystem& files, const std::string& logName,
                                            const std::string& stateName);

}  // namespace logvane
