#pragma once
// The log's files as the program writes them: every write is run until it succeeds, a failure
// shown with the file and the reason until a key asks for the retry. The contact appended at a
// commit, the state file, a correction's whole change and the final save at the quit all go
// through here, so that no write is ever given up without the operator choosing so.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/console_services.h"
#include "console/io_error.h"
#include "contest/log_model.h"
#include "storage/file_system.h"
#include "storage/log_replacement.h"
#include "storage/log_writer.h"

namespace logvane {

// A correction once both files hold it: contact `number` of the log was edited into `record`,
// or deleted (`record` is the contact as it was).
struct LogChange {
    enum class Kind { Edited, Deleted };
    Kind kind = Kind::Edited;
    std::size_t number = 0;
    QsoRecord record;
};

class LogStore {
  public:
    // What F10 does at a failed write: `quit` opens the quit dialogue (and returns on No);
    // once the quit is saving, `leave` ends the program without saving (it does not return).
    struct Exits {
        std::function<void()> quit;
        std::function<void()> leave;
    };
    // `log` is the contacts in memory, the authority whenever the files must be written whole;
    // `stateFound` says whether the state file exists on disk already.
    LogStore(ConsoleServices& console, FileSystem& files, const QsoLog& log, std::string logName,
             std::string stateName, bool stateFound, Exits exits);

    // Runs `write` until it returns no error.
    void persist(const std::function<std::optional<IoError>()>& write);

    // Before the log is read: a change stopped before its state file followed is finished.
    void settle();
    // The log file as it stands now (just read) is the program's own: appends go to it.
    void takeLogAsRead() { writer_.noteCurrentFile(); }
    void writeState(const ContestState& state);
    // A new log's state file, counting `before`, goes ahead of its first line, so that a log
    // file never stands without one; nothing when the state file exists.
    void writeFirstState(const ContestState& before);
    // Appends the contact's line; a log changed behind the program's back is said, and written
    // again whole from memory (Y) or left (F10).
    void append(const QsoRecord& record);
    // A correction already made in memory: the log, the state file and `sideFiles` replaced as
    // one change; then every listener is told of `change`.
    void replace(const ContestState& state, const LogChange& change,
                 std::vector<SideFileBytes> sideFiles = {});
    // The quit's save: the whole log when `wholeLog`, then the state file; a change half
    // written is written again with `state`, and with its side files. From here on F10 at a failed
    // write leaves without saving.
    void saveAtQuit(const ContestState& state, bool wholeLog);

    // Called after every saved correction, in the order added.
    void onChange(std::function<void(const LogChange&)> listener) {
        listeners_.push_back(std::move(listener));
    }

  private:
    // The two message rows of a failed write, then the key that answers them.
    Key showProblem(const std::string& first, const std::string& second);
    std::optional<IoError> appendOnce(const QsoRecord& record);

    ConsoleServices& console_;
    FileSystem& files_;
    const QsoLog& log_;
    std::string logName_, stateName_;
    Exits exits_;
    LogFileWriter writer_;
    bool stateFileWritten_;  // the state file exists on disk
    bool quitting_ = false;
    // A replacement of the log and state file that has not finished (a write failed), and the
    // side files it carries, which the quit's save writes with it.
    std::optional<LogReplacement> pending_;
    std::vector<SideFileBytes> pendingSideFiles_;
    std::vector<std::function<void(const LogChange&)>> listeners_;
};

}  // namespace logvane
