#include "storage/log_file.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <exception>

#include "storage/log_replacement.h"
#include "storage/log_writer.h"

namespace logvane {
namespace {

// Some editors end a text file with this character; readers stop at it.
constexpr char kEndOfFile = 26;
constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

void putLogLine(const QsoRecord& record, char* out) {
    // Every field of a record is already exactly its width: the line is its fields copied into
    // their columns, with no text made on the way (a rewrite of a long log does this per line).
    const std::string_view fields[] = {record.bandMark(),   record.timeMark(),   record.utcTime(),
                                       record.rcvdNumber(), record.precedence(), record.callsign(),
                                       record.check(),      record.section()};
    char* at = out;
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        if (i > 0) {
            *at++ = ' ';
            *at++ = ' ';
        }
        at = std::copy(fields[i].begin(), fields[i].end(), at);
        // The precedence letter has a two-column field of its own.
        if (i == 4) *at++ = ' ';
    }
}

std::string formatLogLine(const QsoRecord& record) {
    std::string line(kLogLineLength, ' ');
    putLogLine(record, line.data());
    return line;
}

std::optional<IoError> appendLogLine(FileSystem& files, const std::string& logName,
                                     const QsoRecord& record) {
    LogFileWriter writer(files, logName);
    writer.noteCurrentFile();
    return writer.append(record).error;
}

bool lastLineIsOpen(std::string_view bytes) {
    return !bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r';
}

std::optional<std::size_t> misplacedEndOfFile(std::string_view bytes) {
    const std::size_t mark = bytes.find(kEndOfFile);
    if (mark == std::string_view::npos ||
        bytes.find_first_not_of(kEndOfFile, mark) == std::string_view::npos)
        return std::nullopt;
    const std::string_view before = bytes.substr(0, mark);
    const std::size_t lines = splitLogLineViews(before).size();
    return lastLineIsOpen(before) ? lines : lines + 1;
}

std::optional<IoError> rewriteLogFile(FileSystem& files, const std::string& logName,
                                      const QsoLog& log) {
    return replaceDurably(files, logName, logFileBytes(log));
}

namespace {

// The record's fields from `columns(first, width)`, the text of those columns of a line.
template <typename Columns>
bool parseColumns(const Columns& columns, QsoRecord& r) {
    const std::string_view bandMark = columns(1, 4);
    const bool named = bandMark.starts_with('*');
    r.setBandMark(named ? trimView(bandMark) : bandMark);
    r.setTimeMark(columns(7, 5));
    r.setUtcTime(columns(14, 4));
    r.setRcvdNumber(columns(20, 4));
    r.setPrecedence(columns(26, 1));
    r.setCallsign(columns(30, 10));
    r.setCheck(columns(42, 2));
    r.setSection(columns(46, 6));
    return named;
}

}  // namespace

bool parseLogLineInto(std::string_view line, QsoRecord& r) {
    // A whole line, as nearly every one is, has every column: each field is one copy.
    if (line.size() >= kLogLineLength)
        return parseColumns(
            [line](std::size_t first, std::size_t width) {
                return std::string_view(line.data() + first - 1, width);
            },
            r);
    return parseColumns(
        [line](std::size_t first, std::size_t width) {
            return first - 1 < line.size() ? line.substr(first - 1, width) : std::string_view{};
        },
        r);
}

std::string_view bandOfParsedMark(const QsoRecord& record) {
    return trimView(trimView(record.bandMark()).substr(1));
}

ParsedLogLine parseLogLine(std::string_view line) {
    ParsedLogLine parsed;
    if (parseLogLineInto(line, parsed.record))
        parsed.band = std::string(bandOfParsedMark(parsed.record));
    return parsed;
}

std::vector<std::string> splitLogLines(std::string_view bytes) {
    const std::vector<std::string_view> views = splitLogLineViews(bytes);
    return std::vector<std::string>(views.begin(), views.end());
}

std::vector<std::string_view> splitLogLineViews(std::string_view bytes) {
    std::vector<std::string_view> lines;
    lines.reserve(bytes.size() / (kLogLineLength + kLineEnd.size()) + 1);
    LogLineReader reader(bytes);
    for (std::string_view line; reader.next(line);) lines.push_back(line);
    return lines;
}

LogLineReader::LogLineReader(std::string_view bytes)
    : bytes_(bytes.substr(0, bytes.find(kEndOfFile))) {}

bool LogLineReader::next(std::string_view& line) {
    if (start_ >= bytes_.size()) return false;
    // Files pass through editors and tools: CR LF, LF and CR alike end a line. The ends are
    // looked for within a window first (a line is short), so a file without one kind of end
    // is never searched to its end for every line.
    const char* const first = bytes_.data() + start_;
    const std::size_t window = std::min<std::size_t>(bytes_.size() - start_, 256);
    const char* stop = static_cast<const char*>(std::memchr(first, '\n', window));
    const std::size_t crSpan = stop ? static_cast<std::size_t>(stop - first) : window;
    if (const void* cr = std::memchr(first, '\r', crSpan)) stop = static_cast<const char*>(cr);
    std::size_t end = stop ? static_cast<std::size_t>(stop - bytes_.data()) : start_ + window;
    if (!stop)
        while (end < bytes_.size() && bytes_[end] != '\r' && bytes_[end] != '\n') ++end;
    if (end == bytes_.size()) {
        line = bytes_.substr(start_);
        start_ = bytes_.size();
        return true;
    }
    line = bytes_.substr(start_, end - start_);
    start_ = end + (bytes_.compare(end, kLineEnd.size(), kLineEnd) == 0 ? kLineEnd.size() : 1);
    return true;
}

LogPieceReader::LogPieceReader(FileSystem& files, const std::string& path, std::size_t pieceSize)
    : files_(files), path_(path), pieceSize_(pieceSize) {
    fd_ = files_.open(path, O_RDONLY | O_NONBLOCK, 0);
    if (fd_ < 0) {
        error_ = IoError{path, std::strerror(-fd_)};
        return;
    }
    FileInfo info;
    const int rc = files_.statFd(fd_, info);
    if (rc < 0)
        error_ = IoError{path, std::strerror(-rc)};
    else if (info.type != FileInfo::Type::kRegular)
        error_ = notRegularFile(path, info.type);
    else
        size_ = info.size;
}

LogPieceReader::~LogPieceReader() noexcept(false) {
    // Never while an exception is on its way out: a second one would end the program.
    if (fd_ >= 0 && std::uncaught_exceptions() == 0) files_.close(fd_);
}

void LogPieceReader::closeFile() {
    const int fd = fd_;
    fd_ = -1;
    files_.close(fd);
}

bool LogPieceReader::fill() {
    // What is left is the start of a line the piece cut: it moves to the front. The buffer
    // keeps its size, so it is cleared once, not again for every piece.
    std::memmove(piece_.data(), piece_.data() + start_, held_ - start_);
    held_ -= start_;
    start_ = 0;
    if (piece_.size() < held_ + pieceSize_) piece_.resize(held_ + pieceSize_);
    const long long n = files_.readAt(fd_, piece_.data() + held_, pieceSize_, offset_);
    if (n < 0) {
        error_ = IoError{path_, std::strerror(static_cast<int>(-n))};
        return false;
    }
    const std::size_t got = static_cast<std::size_t>(n);
    if (std::memchr(piece_.data() + held_, kEndOfFile, got)) {
        // Lines before a code 26 and what may follow it are the whole-file reader's to judge.
        sawEndOfFile_ = true;
        return false;
    }
    offset_ += n;
    if (got > 0) lastByte_ = piece_[held_ + got - 1];
    held_ += got;
    atEnd_ = got == 0;
    // The lines up to the last line end are whole; a CR last may be the first half of a CR LF.
    cut_ = held_;
    if (!atEnd_) {
        cut_ = 0;
        for (std::size_t k = held_; k > 0; --k) {
            const char c = piece_[k - 1];
            if (c == '\n' || (c == '\r' && k < held_)) {
                cut_ = k;
                break;
            }
        }
    }
    return true;
}

bool LogPieceReader::next(std::string_view& line) {
    if (error_ || sawEndOfFile_) return false;
    while (start_ >= cut_) {
        if (atEnd_ || !fill()) {
            // Everything has been read; a failing close cannot change that.
            if (fd_ >= 0) closeFile();
            return false;
        }
    }
    // CR LF, LF and CR alike end a line, as for the whole file; looked for within a window
    // first, as there, so a piece without one kind of end is never searched whole each line.
    const char* const first = piece_.data() + start_;
    const std::size_t window = std::min<std::size_t>(cut_ - start_, 256);
    const char* stop = static_cast<const char*>(std::memchr(first, '\n', window));
    const std::size_t crSpan = stop ? static_cast<std::size_t>(stop - first) : window;
    if (const void* cr = std::memchr(first, '\r', crSpan)) stop = static_cast<const char*>(cr);
    std::size_t end = stop ? static_cast<std::size_t>(stop - piece_.data()) : start_ + window;
    if (!stop)
        while (end < cut_ && piece_[end] != '\r' && piece_[end] != '\n') ++end;
    line = std::string_view(piece_.data() + start_, end - start_);
    if (end == cut_)
        start_ = cut_;
    else
        start_ = end + (piece_[end] == '\r' && end + 1 < cut_ && piece_[end + 1] == '\n' ? 2 : 1);
    return true;
}

}  // namespace logvane
