#pragma once
// The log file: one fixed-column line of 51 characters and CR LF per contact, in commit
// sequence, so that line n is the contact that was sent serial number n.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/io_error.h"
#include "contest/log_model.h"
#include "storage/file_system.h"

namespace logvane {

// Length of a log line without its line end.
constexpr std::size_t kLogLineLength = 51;

// The record's eight fields in their columns with two blanks between neighbours: always
// exactly kLogLineLength characters, no line end.
std::string formatLogLine(const QsoRecord& record);
// The same line written to `out`, which has room for kLogLineLength characters.
void putLogLine(const QsoRecord& record, char* out);

// True when the bytes end inside a line: an append must end it first.
bool lastLineIsOpen(std::string_view bytes);

// The line (from 1) of a code 26 that has more than code 26 after it: reading stops there,
// so the rest of the file would be lost. Nothing when there is none.
std::optional<std::size_t> misplacedEndOfFile(std::string_view bytes);

// One append by a LogFileWriter that knows the file as it is now: appends the record's line and CR
// LF to `logName`, synced before it returns. A code 26 in the last 128 bytes is overwritten (the
// file is then replaced whole); a last line without its end is ended first so that the new line
// stays a line of its own. On failure the file is as it was.
std::optional<IoError> appendLogLine(FileSystem& files, const std::string& logName,
                                     const QsoRecord& record);

// Replaces `logName` by the lines of every record of `log`, durably; the old file stays whole
// when this fails. The running program rewrites through LogFileWriter::rewrite instead, so
// that its next append knows the new file.
std::optional<IoError> rewriteLogFile(FileSystem& files, const std::string& logName,
                                      const QsoLog& log);

struct ParsedLogLine {
    QsoRecord record;
    // The band the band mark names, when the mark begins with "*".
    std::optional<std::string> band;
};

// Cuts one line (without its end) into fields by column, testing nothing: missing columns
// read as blanks, characters after column 51 are ignored.
ParsedLogLine parseLogLine(std::string_view line);
// The same into `record`, for a reader of many lines: true when the band mark begins with "*",
// and then bandOfParsedMark(record) is the band it names.
bool parseLogLineInto(std::string_view line, QsoRecord& record);
std::string_view bandOfParsedMark(const QsoRecord& record);

// The lines of a log file's bytes: CR LF, LF or CR ends a line, code 26 ends the file, the
// last line may lack its end, and an empty file has no lines.
std::vector<std::string> splitLogLines(std::string_view bytes);
// The same lines as views into `bytes`, which must outlive them (no copy of a long log).
std::vector<std::string_view> splitLogLineViews(std::string_view bytes);

// The same lines again, one at a time, for a reader that keeps none of them.
class LogLineReader {
  public:
    explicit LogLineReader(std::string_view bytes);
    // The next line as a view into the bytes; false after the last.
    bool next(std::string_view& line);

  private:
    std::string_view bytes_;
    std::size_t start_ = 0;
};

// The lines of a log file read a piece at a time, the same lines LogLineReader gives from the
// whole file, holding only a piece and the line it cuts. For a file without a code 26: at the
// first one it stops, and the caller reads the file whole instead (sawEndOfFile).
class LogPieceReader {
  public:
    // `pieceSize`: the bytes asked for by each read.
    LogPieceReader(FileSystem& files, const std::string& path, std::size_t pieceSize = 1 << 16);
    // Closes the file if reading stopped early; a close that fails then has nothing to say.
    ~LogPieceReader() noexcept(false);
    LogPieceReader(const LogPieceReader&) = delete;
    LogPieceReader& operator=(const LogPieceReader&) = delete;

    // The next line as a view into the piece (valid until the next call); false at the end,
    // at a code 26 or at a failure.
    bool next(std::string_view& line);
    // Why it stopped early: the file could not be opened or read.
    const std::optional<IoError>& error() const { return error_; }
    // It stopped at a code 26, before any line after it.
    bool sawEndOfFile() const { return sawEndOfFile_; }
    // The file's size as opened (for reserving), and whether its last byte ends a line.
    long long size() const { return size_; }
    bool lastLineComplete() const { return size_ > 0 && !lastLineIsOpen({&lastByte_, 1}); }

  private:
    bool fill();
    void closeFile();

    FileSystem& files_;
    std::string path_;
    std::size_t pieceSize_;
    int fd_ = -1;
    long long size_ = 0, offset_ = 0;
    std::string piece_;
    std::size_t held_ = 0;   // bytes of piece_ in use
    std::size_t cut_ = 0;    // the lines before it are whole
    std::size_t start_ = 0;  // where the next line starts
    bool atEnd_ = false, sawEndOfFile_ = false;
    char lastByte_ = '\n';
    std::optional<IoError> error_;
};

}  // namespace logvane
