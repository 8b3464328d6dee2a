#include "storage/log_writer.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "storage/log_file.h"
#include "storage/log_replacement.h"

namespace logvane {
namespace {

// Some editors end a text file with this character; readers stop at it.
constexpr char kEndOfFile = 26;
// Appending looks for it only this far back from the end.
constexpr std::size_t kEndOfFileWindow = 128;
constexpr std::string_view kLineEnd = "\r\n";

IoError failure(const std::string& path, long long rc) {
    return IoError{path, std::strerror(static_cast<int>(-rc))};
}

// Bytes [from, from + size) of the file, or fewer at its end.
std::optional<IoError> readRange(FileSystem& files, const std::string& path, long long from,
                                 std::size_t size, std::string& bytes) {
    int fd = files.open(path, O_RDONLY | O_NONBLOCK, 0);
    if (fd < 0) return failure(path, fd);
    bytes.resize(size);
    std::size_t got = 0;
    while (got < size) {
        long long n =
            files.readAt(fd, bytes.data() + got, size - got, from + static_cast<long long>(got));
        if (n < 0) {
            files.close(fd);
            return failure(path, n);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    files.close(fd);
    return std::nullopt;
}

std::string sizeText(long long bytes) { return std::to_string(bytes) + " bytes"; }

}  // namespace

LogFileWriter::LogFileWriter(FileSystem& files, std::string logName)
    : files_(files), logName_(std::move(logName)) {}

LogFileWriter::~LogFileWriter() { closeHeld(); }

void LogFileWriter::closeHeld() {
    // Only appends went through it, each synced: a failing close loses nothing.
    if (heldFd_ >= 0) files_.close(heldFd_);
    heldFd_ = -1;
}

void LogFileWriter::noteCurrentFile() {
    closeHeld();
    tailClean_ = false;
    FileInfo info;
    exists_ = files_.statPath(logName_, info, true) == 0;
    known_ = exists_ ? info : FileInfo{};
    length_ = exists_ ? info.size : 0;
    pendingLine_.clear();
    pendingBytes_.reset();
}

LogFileWriter::Found LogFileWriter::changed(const std::string& what) const {
    return {Found::kChanged, IoError{logName_, what}};
}

void LogFileWriter::noteReplacedFile(const FileInfo& file, long long lengthWithoutPending) {
    closeHeld();
    // A replace writes whole lines of this program's own.
    tailClean_ = true;
    exists_ = true;
    known_ = file;
    length_ = lengthWithoutPending;
}

LogFileWriter::Result LogFileWriter::finishSyncs() {
    if (std::optional<IoError> error = syncDurably(files_, logName_)) return Result{error};
    length_ += static_cast<long long>(pendingBytes_->size());
    pendingBytes_.reset();
    return Result{};
}

LogFileWriter::Found LogFileWriter::lookAtDisk() const {
    FileInfo now;
    const int rc = files_.statPath(logName_, now, true);
    if (rc == -ENOENT) {
        if (exists_) return changed("was deleted by another program since the last contact");
        return {Found::kAbsent};
    }
    if (rc < 0) return {Found::kFailed, failure(logName_, rc)};
    if (!exists_) return changed("was made by another program after this one started");
    if (!now.sameFileAs(known_))
        return changed("was replaced by another file since the last contact");
    if (now.type != FileInfo::Type::kRegular)
        return changed("is now " + describeFileType(now.type) + ", not a regular file");
    if (now.size < length_)
        return changed("is shorter than this program left it: " + sizeText(now.size) + ", not " +
                       sizeText(length_));
    if (now.size == length_) {
        Found found{Found::kAsLeft};
        found.tailAsKnown = tailClean_ && now.sameModificationAs(known_);
        return found;
    }
    // Only the append that failed may have left bytes there, and only its own.
    const long long extra = now.size - length_;
    if (!pendingBytes_ || extra > static_cast<long long>(pendingBytes_->size()))
        return changed("is longer than this program left it: " + sizeText(now.size) + ", not " +
                       sizeText(length_));
    Found found{Found::kPartOfPending};
    if (std::optional<IoError> error =
            readRange(files_, logName_, length_, static_cast<std::size_t>(extra), found.written))
        return {Found::kFailed, error};
    if (found.written != pendingBytes_->substr(0, found.written.size()))
        return changed("was written to by another program since the last contact");
    return found;
}

LogFileWriter::Result LogFileWriter::append(const QsoRecord& record) {
    std::string line = formatLogLine(record);
    line += kLineEnd;
    if (line != pendingLine_) {
        pendingLine_ = line;
        pendingBytes_.reset();
    }
    Found found = lookAtDisk();
    switch (found.kind) {
        case Found::kFailed:
            return Result{found.error};
        case Found::kChanged:
            closeHeld();
            return Result{found.error, true};
        case Found::kAbsent:
            return startLog();
        case Found::kPartOfPending:
            return finishPending(found.written);
        case Found::kAsLeft:
            break;
    }
    return appendFresh(found.tailAsKnown);
}

LogFileWriter::Result LogFileWriter::startLog() {
    // A new log appears whole or not at all: a crash must not leave an empty log behind.
    ReplaceOutcome outcome;
    std::optional<IoError> error = replaceDurably(files_, logName_, pendingLine_, &outcome);
    if (outcome.inPlace) {
        pendingBytes_ = pendingLine_;
        noteReplacedFile(outcome.file, 0);
    }
    if (error) return Result{error};
    length_ = static_cast<long long>(pendingLine_.size());
    pendingBytes_.reset();
    return Result{};
}

LogFileWriter::Result LogFileWriter::finishPending(const std::string& written) {
    if (written.size() < pendingBytes_->size()) {
        std::optional<IoError> error = appendDurably(
            files_, logName_, std::string_view(*pendingBytes_).substr(written.size()));
        if (error) return Result{error};
        length_ += static_cast<long long>(pendingBytes_->size());
        pendingBytes_.reset();
        return Result{};
    }
    return finishSyncs();
}

LogFileWriter::Result LogFileWriter::appendFresh(bool tailAsKnown) {
    std::string lineEndFirst;
    if (!tailAsKnown) {
        // Look at how the file ends.
        const long long tailStart =
            std::max(0LL, length_ - static_cast<long long>(kEndOfFileWindow));
        std::string tail;
        if (std::optional<IoError> error = readRange(
                files_, logName_, tailStart, static_cast<std::size_t>(length_ - tailStart), tail))
            return Result{error};
        const std::size_t mark = tail.find(kEndOfFile);
        const std::string_view kept = mark == std::string::npos
                                          ? std::string_view(tail)
                                          : std::string_view(tail).substr(0, mark);
        if (lastLineIsOpen(kept)) lineEndFirst = kLineEnd;
        if (mark != std::string::npos)
            return replaceOverEndOfFile(static_cast<std::size_t>(tailStart) + mark, lineEndFirst);
    }
    const std::string bytes = lineEndFirst + pendingLine_;
    pendingBytes_ = bytes;
    if (Result result = appendHeld(bytes); !result) return result;
    length_ += static_cast<long long>(bytes.size());
    pendingBytes_.reset();
    return Result{};
}

LogFileWriter::Result LogFileWriter::appendHeld(std::string_view bytes) {
    if (heldFd_ < 0) {
        // Without O_NONBLOCK a FIFO put in the log's place would hold the open for ever.
        const int fd = files_.open(logName_, O_RDWR | O_APPEND | O_NONBLOCK, 0);
        if (fd < 0) return Result{failure(logName_, fd)};
        FileInfo opened;
        const int rc = files_.statFd(fd, opened);
        if (rc < 0) {
            files_.close(fd);
            return Result{failure(logName_, rc)};
        }
        // The name may have changed hands since it was looked at.
        if (!opened.sameFileAs(known_) || opened.type != FileInfo::Type::kRegular) {
            files_.close(fd);
            return Result{IoError{logName_, "was replaced by another file since the last contact"},
                          true};
        }
        heldFd_ = fd;
    }
    long long rc = 0;
    for (std::string_view rest = bytes; rc == 0 && !rest.empty();) {
        const long long n = files_.write(heldFd_, rest.data(), rest.size());
        if (n <= 0)
            rc = n < 0 ? n : -EIO;
        else
            rest.remove_prefix(static_cast<std::size_t>(n));
    }
    if (rc == 0) rc = files_.fsync(heldFd_);
    if (rc < 0) {
        // No half line is left behind for the retry to find.
        files_.ftruncate(heldFd_, length_);
        closeHeld();
        return Result{failure(logName_, rc)};
    }
    // What the file looks like now, so that the next append need not read its end: the line
    // ends it, and a code 26 near the end would have made this a replace.
    FileInfo after;
    tailClean_ = files_.statFd(heldFd_, after) == 0 && after.sameFileAs(known_) &&
                 bytes.find(kEndOfFile) == std::string_view::npos && bytes.ends_with(kLineEnd);
    if (tailClean_) known_ = after;
    return Result{};
}

LogFileWriter::Result LogFileWriter::replaceOverEndOfFile(std::size_t keep,
                                                          const std::string& lineEndFirst) {
    // Writing over the mark means changing bytes in place; replacing the whole file keeps the
    // old one intact until the new one is complete.
    FileRead whole = files_.readFile(logName_, /*regularOnly=*/true);
    if (!whole) return Result{whole.error};
    const std::string all = whole.bytes.substr(0, keep) + lineEndFirst + pendingLine_;
    ReplaceOutcome outcome;
    std::optional<IoError> error = replaceDurably(files_, logName_, all, &outcome);
    if (outcome.inPlace) {
        pendingBytes_ = pendingLine_;
        noteReplacedFile(outcome.file, static_cast<long long>(keep + lineEndFirst.size()));
    }
    if (error) return Result{error};
    length_ = static_cast<long long>(all.size());
    pendingBytes_.reset();
    return Result{};
}

std::optional<IoError> LogFileWriter::rewrite(const QsoLog& log) {
    const std::string bytes = logFileBytes(log);
    ReplaceOutcome outcome;
    std::optional<IoError> error = replaceDurably(files_, logName_, bytes, &outcome);
    if (outcome.inPlace) {
        noteReplacedFile(outcome.file, static_cast<long long>(bytes.size()));
        pendingLine_.clear();
        pendingBytes_.reset();
    }
    return error;
}

}  // namespace logvane
