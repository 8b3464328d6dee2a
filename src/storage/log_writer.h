#pragma once
// Appending contacts to the log file while the program runs. The writer remembers which file
// it left and how long: a retry after a failure finishes the append it began instead of
// writing the line twice, and a log that another program deleted, replaced or changed is
// never written to blindly.
//
// On disk the log is always the file this writer knows, `length_` bytes long, followed by at
// most a leading part of the append under way (`pendingBytes_`); anything else is another
// program's doing and is never appended to.

#include <optional>
#include <string>

#include "console/io_error.h"
#include "contest/log_model.h"
#include "storage/file_system.h"

namespace logvane {

class LogFileWriter {
  public:
    LogFileWriter(FileSystem& files, std::string logName);
    // Closes the log's descriptor that appends go through.
    ~LogFileWriter();
    LogFileWriter(const LogFileWriter&) = delete;
    LogFileWriter& operator=(const LogFileWriter&) = delete;

    // Takes note of the log file as it stands now (as start-up read it, or absent).
    void noteCurrentFile();

    struct Result {
        std::optional<IoError> error;
        // The file is not the one this writer left (error says how): appending would mix two
        // logs, and only writing the whole log again from memory puts it right.
        bool changedElsewhere = false;
        explicit operator bool() const { return !error; }
    };
    // Appends the record's line and CR LF, synced before it returns. A code 26 in the last 128
    // bytes is overwritten (the file is then replaced whole); a last line without its end is
    // ended first. Called again for the same record after a failure, it writes only what the
    // failed attempt left missing.
    Result append(const QsoRecord& record);

    // Replaces the log by the lines of every record of `log`, durably, and takes note of the
    // new file.
    std::optional<IoError> rewrite(const QsoLog& log);

  private:
    // What append finds on disk before it writes anything.
    struct Found {
        enum Kind {
            kAbsent,         // no log yet: it is made whole
            kAsLeft,         // as this writer left it: a fresh append
            kPartOfPending,  // a failed append left `written`, a leading part of its bytes
            kChanged,        // another program's doing (error says what)
            kFailed,         // the file could not be looked at (error says why)
        } kind;
        std::optional<IoError> error = {};
        std::string written = {};
        // kAsLeft: not even touched since this writer last knew how it ends.
        bool tailAsKnown = false;
    };
    Found lookAtDisk() const;
    Found changed(const std::string& what) const;
    Result startLog();
    Result appendFresh(bool tailAsKnown);
    // Appends through the descriptor held open on the known file (opened first when none is):
    // written, synced, or cut back to length_ on failure.
    Result appendHeld(std::string_view bytes);
    void closeHeld();
    Result finishPending(const std::string& written);
    // A code 26 at `keep` ends what is kept: the file is replaced by that and the new line.
    Result replaceOverEndOfFile(std::size_t keep, const std::string& lineEndFirst);
    // After a replace that put a new file in place: that file is now the one this writer knows.
    void noteReplacedFile(const FileInfo& file, long long lengthWithoutPending);
    // The unfinished append's bytes are all on disk: only the syncs may be missing.
    Result finishSyncs();

    FileSystem& files_;
    std::string logName_;
    bool exists_ = false;
    FileInfo known_;
    long long length_ = 0;
    // The line of the record being appended, and the bytes its append adds after length_
    // (the line, with a line end first when the last line was open).
    std::string pendingLine_;
    std::optional<std::string> pendingBytes_;
    // The known file, open for appends (-1: none yet), and whether it ends with a line end
    // and no code 26 near its end as of known_'s modification time: then an append need not
    // read its end again.
    int heldFd_ = -1;
    bool tailClean_ = false;
};

}  // namespace logvane
