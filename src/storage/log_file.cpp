#include "storage/log_file.h"

#include "storage/log_replacement.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace logvane {
namespace {

// Some editors end a text file with this character; readers stop at it.
constexpr char kEndOfFile = 26;
// Appending looks for it only this far back from the end.
constexpr std::size_t kEndOfFileWindow = 128;
constexpr std::string_view kLineEnd = "\r\n";

void addField(std::string& line, std::string_view value, std::size_t width) {
    if (!line.empty()) line += "  ";
    line += fixedWidth(value, width);
}

// A file whose last line lost its end (a cut or hand-edited file) would glue the new line
// onto it, and the next load would count one contact fewer than memory holds.
bool lastLineIsOpen(std::string_view bytes) { return !bytes.empty() && !bytes.ends_with(kLineEnd); }

struct Tail {
    long long fileSize = 0;
    std::string bytes;
};

std::optional<IoError> readTail(FileSystem& files, int fd, const std::string& path, Tail& tail) {
    tail.fileSize = files.fileSize(fd);
    if (tail.fileSize < 0) return IoError{path, std::strerror(static_cast<int>(-tail.fileSize))};
    long long start = tail.fileSize - static_cast<long long>(kEndOfFileWindow);
    if (start < 0) start = 0;
    tail.bytes.resize(static_cast<std::size_t>(tail.fileSize - start));
    std::size_t got = 0;
    while (got < tail.bytes.size()) {
        long long n = files.readAt(fd, tail.bytes.data() + got, tail.bytes.size() - got,
                                   start + static_cast<long long>(got));
        if (n < 0) return IoError{path, std::strerror(static_cast<int>(-n))};
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    tail.bytes.resize(got);
    return std::nullopt;
}

}  // namespace

std::string formatLogLine(const QsoRecord& record) {
    std::string line;
    line.reserve(kLogLineLength);
    addField(line, record.bandMark(), QsoRecord::kBandMarkWidth);
    addField(line, record.timeMark(), QsoRecord::kTimeMarkWidth);
    addField(line, record.utcTime(), QsoRecord::kUtcTimeWidth);
    addField(line, record.rcvdNumber(), QsoRecord::kNumberWidth);
    // The precedence letter has a two-column field of its own.
    addField(line, record.precedence(), 2);
    addField(line, record.callsign(), QsoRecord::kCallsignWidth);
    addField(line, record.check(), QsoRecord::kCheckWidth);
    addField(line, record.section(), QsoRecord::kSectionWidth);
    return line;
}

std::optional<IoError> appendLogLine(FileSystem& files, const std::string& logName,
                                     const QsoRecord& record) {
    std::string line = formatLogLine(record);
    line += kLineEnd;

    int fd = files.open(logName, O_RDONLY, 0);
    if (fd == -ENOENT) return appendDurably(files, logName, line);
    if (fd < 0) return IoError{logName, std::strerror(-fd)};
    Tail tail;
    std::optional<IoError> error = readTail(files, fd, logName, tail);
    files.close(fd);
    if (error) return error;

    std::size_t mark = tail.bytes.find(kEndOfFile);
    if (mark == std::string::npos) {
        if (lastLineIsOpen(tail.bytes)) line.insert(0, kLineEnd);
        return appendDurably(files, logName, line);
    }
    // Writing over the mark means changing bytes in place; replacing the whole file keeps
    // the old one intact until the new one is complete.
    FileRead whole = files.readFile(logName, /*regularOnly=*/true);
    if (!whole) return whole.error;
    std::size_t keep = static_cast<std::size_t>(tail.fileSize) - tail.bytes.size() + mark;
    std::string bytes = whole.bytes.substr(0, keep);
    if (lastLineIsOpen(bytes)) bytes += kLineEnd;
    bytes += line;
    return replaceDurably(files, logName, bytes);
}

std::optional<IoError> rewriteLogFile(FileSystem& files, const std::string& logName,
                                      const QsoLog& log) {
    return replaceDurably(files, logName, logFileBytes(log));
}

ParsedLogLine parseLogLine(std::string_view line) {
    auto columns = [line](std::size_t first, std::size_t width) {
        return first - 1 < line.size() ? line.substr(first - 1, width) : std::string_view{};
    };
    ParsedLogLine parsed;
    QsoRecord& r = parsed.record;
    std::string_view bandMark = columns(1, 4);
    if (bandMark.starts_with('*')) {
        std::string mark = trim(bandMark);
        r.setBandMark(mark);
        parsed.band = trim(std::string_view(mark).substr(1));
    } else {
        r.setBandMark(bandMark);
    }
    r.setTimeMark(columns(7, 5));
    r.setUtcTime(columns(14, 4));
    r.setRcvdNumber(columns(20, 4));
    r.setPrecedence(columns(26, 1));
    r.setCallsign(columns(30, 10));
    r.setCheck(columns(42, 2));
    r.setSection(columns(46, 6));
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
    const std::size_t end = bytes_.find(kLineEnd, start_);
    if (end == std::string_view::npos) {
        line = bytes_.substr(start_);
        start_ = bytes_.size();
        return true;
    }
    line = bytes_.substr(start_, end - start_);
    start_ = end + kLineEnd.size();
    return true;
}

}  // namespace logvane
