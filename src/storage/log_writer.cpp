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

void LogFileWriter::noteCurrentFile() {
    FileInfo info;
    exists_ = files_.statPath(logName_, info, true) == 0;
    known_ = exists_ ? info : FileInfo{};
    length_ = exists_ ? info.size : 0;
    pendingLine_.clear();
    pendingBytes_.reset();
}

LogFileWriter::Result LogFileWriter::changed(const std::string& what) const {
    return Result{IoError{logName_, what}, true};
}

void LogFileWriter::noteReplacedFile(const FileInfo& file, long long lengthWithoutPending) {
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

LogFileWriter::Result LogFileWriter::append(const QsoRecord& record) {
    std::string line = formatLogLine(record);
    line += kLineEnd;
    if (line != pendingLine_) {
        pendingLine_ = line;
        pendingBytes_.reset();
    }

    FileInfo now;
    const int rc = files_.statPath(logName_, now, true);
    if (rc < 0 && rc != -ENOENT) return Result{failure(logName_, rc)};
    if (rc == -ENOENT) {
        if (exists_) return changed("was deleted by another program since the last contact");
        // A new log appears whole or not at all: a crash must not leave an empty log behind.
        ReplaceOutcome outcome;
        std::optional<IoError> error = replaceDurably(files_, logName_, line, &outcome);
        if (outcome.inPlace) {
            pendingBytes_ = line;
            noteReplacedFile(outcome.file, 0);
        }
        if (error) return Result{error};
        length_ = static_cast<long long>(line.size());
        pendingBytes_.reset();
        return Result{};
    }
    if (!exists_) return changed("was made by another program after this one started");
    if (!now.sameFileAs(known_))
        return changed("was replaced by another file since the last contact");
    if (now.type != FileInfo::Type::kRegular)
        return changed("is now " + describeFileType(now.type) + ", not a regular file");

    const long long length = now.size;
    if (length < length_)
        return changed("is shorter than this program left it: " + sizeText(length) + ", not " +
                       sizeText(length_));
    if (length > length_) {
        // Only the append that failed may have left bytes there, and only its own.
        const long long extra = length - length_;
        if (!pendingBytes_ || extra > static_cast<long long>(pendingBytes_->size()))
            return changed("is longer than this program left it: " + sizeText(length) + ", not " +
                           sizeText(length_));
        std::string written;
        if (std::optional<IoError> error =
                readRange(files_, logName_, length_, static_cast<std::size_t>(extra), written))
            return Result{error};
        if (written != pendingBytes_->substr(0, written.size()))
            return changed("was written to by another program since the last contact");
        if (written.size() == pendingBytes_->size()) return finishSyncs();
        std::optional<IoError> error = appendDurably(
            files_, logName_, std::string_view(*pendingBytes_).substr(written.size()));
        if (error) return Result{error};
        length_ += static_cast<long long>(pendingBytes_->size());
        pendingBytes_.reset();
        return Result{};
    }

    // A fresh append: look at how the file ends.
    const long long tailStart = std::max(0LL, length - static_cast<long long>(kEndOfFileWindow));
    std::string tail;
    if (std::optional<IoError> error = readRange(
            files_, logName_, tailStart, static_cast<std::size_t>(length - tailStart), tail))
        return Result{error};
    const std::size_t mark = tail.find(kEndOfFile);
    const std::string_view kept =
        mark == std::string::npos ? std::string_view(tail) : std::string_view(tail).substr(0, mark);
    std::string bytes = lastLineIsOpen(kept) ? std::string(kLineEnd) + line : line;
    if (mark == std::string::npos) {
        pendingBytes_ = bytes;
        if (std::optional<IoError> error = appendDurably(files_, logName_, bytes))
            return Result{error};
        length_ += static_cast<long long>(bytes.size());
        pendingBytes_.reset();
        return Result{};
    }
    // Writing over the mark means changing bytes in place; replacing the whole file keeps the
    // old one intact until the new one is complete.
    FileRead whole = files_.readFile(logName_, /*regularOnly=*/true);
    if (!whole) return Result{whole.error};
    const std::size_t keep = static_cast<std::size_t>(tailStart) + mark;
    std::string all = whole.bytes.substr(0, keep);
    const std::string before = bytes.substr(0, bytes.size() - line.size());
    all += bytes;
    ReplaceOutcome outcome;
    std::optional<IoError> error = replaceDurably(files_, logName_, all, &outcome);
    if (outcome.inPlace) {
        pendingBytes_ = line;
        noteReplacedFile(outcome.file, static_cast<long long>(keep + before.size()));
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
