#include "storage/log_replacement.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "storage/log_file.h"
#include "storage/state_file.h"

namespace logvane {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
// The first form held the state line alone; it is still read.
constexpr std::string_view kNoteHeading = "logvane replacement 2";
constexpr std::string_view kFirstNoteHeading = "logvane replacement 1";

// FNV-1a over eight bytes at a time (little-endian words, the tail byte by byte): enough to
// tell the new log from the old one, which is all the note needs, and fixed across builds.
std::uint64_t checksum(std::string_view bytes) {
    constexpr std::uint64_t kPrime = 1099511628211ull;
    std::uint64_t hash = 14695981039346656037ull;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        hash = (hash ^ word) * kPrime;
    }
    for (; i < bytes.size(); ++i) hash = (hash ^ static_cast<unsigned char>(bytes[i])) * kPrime;
    return hash;
}

std::string describeLog(std::string_view bytes) {
    return std::to_string(bytes.size()) + " " + std::to_string(checksum(bytes));
}

// What follows the log's name in a side file's: "." and letters, digits, "_" or "-". The note
// names side files this way, so that it can never make start-up write anywhere else.
bool isSideExtension(std::string_view extension) {
    if (extension.size() < 2 || extension[0] != '.') return false;
    for (char c : extension.substr(1))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-'))
            return false;
    return true;
}

struct NotedSideFile {
    std::string extension, bytes;
};

// The note: heading, the log's length and checksum, the state file's line, then for each side
// file its extension and length on a line and its bytes.
std::string noteBytes(std::string_view logBytes, std::string_view stateBytes,
                      const std::vector<NotedSideFile>& sideFiles) {
    std::string note =
        std::string(kNoteHeading) + "\n" + describeLog(logBytes) + "\n" + std::string(stateBytes);
    for (const NotedSideFile& side : sideFiles)
        note += side.extension + " " + std::to_string(side.bytes.size()) + "\n" + side.bytes;
    return note;
}

struct ReplacementNote {
    std::string logDescription, stateBytes;
    std::vector<NotedSideFile> sideFiles;
};

std::optional<ReplacementNote> parseNote(std::string_view bytes) {
    const std::size_t first = bytes.find('\n');
    if (first == std::string_view::npos) return std::nullopt;
    const std::string_view heading = bytes.substr(0, first);
    if (heading != kNoteHeading && heading != kFirstNoteHeading) return std::nullopt;
    const std::size_t second = bytes.find('\n', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    ReplacementNote note;
    note.logDescription = std::string(bytes.substr(first + 1, second - first - 1));
    std::string_view rest = bytes.substr(second + 1);
    if (heading == kFirstNoteHeading) {
        if (!rest.ends_with(kLineEnd)) return std::nullopt;
        note.stateBytes = std::string(rest);
        return note;
    }
    const std::size_t stateEnd = rest.find(kLineEnd);
    if (stateEnd == std::string_view::npos) return std::nullopt;
    note.stateBytes = std::string(rest.substr(0, stateEnd + kLineEnd.size()));
    rest.remove_prefix(stateEnd + kLineEnd.size());
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::size_t blank = rest.substr(0, end).rfind(' ');
        if (end == std::string_view::npos || blank == std::string_view::npos) return std::nullopt;
        const std::string_view extension = rest.substr(0, blank);
        const std::string_view length = rest.substr(blank + 1, end - blank - 1);
        if (!isSideExtension(extension) || length.empty() || length.size() > 15 ||
            length.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        const std::size_t size = std::stoull(std::string(length));
        rest.remove_prefix(end + 1);
        if (size > rest.size()) return std::nullopt;
        note.sideFiles.push_back({std::string(extension), std::string(rest.substr(0, size))});
        rest.remove_prefix(size);
    }
    return note;
}

std::optional<IoError> removeNote(FileSystem& files, const std::string& logName) {
    // Not synced: a note that a crash brings back describes a log that is either still the one
    // on disk (its state line is then the one already written) or gone (it is then dropped).
    const std::string path = replacementNotePathFor(logName);
    const int rc = files.unlink(path);
    if (rc < 0 && rc != -ENOENT) return IoError{path, std::strerror(-rc)};
    return std::nullopt;
}

}  // namespace

std::string replacementNotePathFor(const std::string& logName) { return logName + ".EDT"; }

std::string logFileBytes(const QsoLog& log) {
    constexpr std::size_t kLine = kLogLineLength + kLineEnd.size();
    std::string bytes(log.size() * kLine, ' ');
    char* at = bytes.data();
    for (const QsoRecord& record : log.records()) {
        putLogLine(record, at);
        at = std::copy(kLineEnd.begin(), kLineEnd.end(), at + kLogLineLength);
    }
    return bytes;
}

LogReplacement::LogReplacement(FileSystem& files, std::string logName, std::string stateName,
                               const QsoLog& log, const ContestState& state,
                               std::vector<SideFileBytes> sideFiles)
    : files_(files),
      logName_(std::move(logName)),
      stateName_(std::move(stateName)),
      logBytes_(logFileBytes(log)),
      stateBytes_(formatStateLine(state) + std::string(kLineEnd)),
      sideFiles_(std::move(sideFiles)) {}

std::optional<IoError> LogReplacement::run() {
    // The note first, the log's rename is the change, and the other files follow it: until the
    // log is renamed every file is the old one, and from then on the note holds the rest.
    while (step_ < steps()) {
        const int side = step_ - 3;
        std::optional<IoError> error;
        if (step_ == 0) {
            std::vector<NotedSideFile> noted;
            for (const SideFileBytes& file : sideFiles_) {
                const std::string extension =
                    file.path.substr(std::min(file.path.size(), logName_.size()));
                if (!file.path.starts_with(logName_) || !isSideExtension(extension))
                    return IoError{file.path, "is not named after the log " + logName_};
                noted.push_back({extension, file.bytes});
            }
            // Written in place, with no rename: the log is renamed only once the note is whole
            // and synced, and start-up drops a note whose log is not the one on disk, so a note
            // cut short by a stop is never acted on.
            error = writeInPlaceDurably(files_, replacementNotePathFor(logName_),
                                        noteBytes(logBytes_, stateBytes_, noted));
        } else if (step_ == 1) {
            error = replaceDurably(files_, logName_, logBytes_);
        } else if (step_ == 2) {
            // Once the log is renamed the synced note holds the state line and the side files,
            // and start-up writes them again from it until the note is gone: they are written
            // over in place, each synced, with neither a temporary nor a sync of the folder.
            error = overwriteDurably(files_, stateName_, stateBytes_);
        } else if (side < static_cast<int>(sideFiles_.size())) {
            const SideFileBytes& file = sideFiles_[static_cast<std::size_t>(side)];
            error = overwriteDurably(files_, file.path, file.bytes);
        } else {
            error = removeNote(files_, logName_);
        }
        if (error) return error;
        ++step_;
    }
    return std::nullopt;
}

std::optional<IoError> settleLogReplacement(FileSystem& files, const std::string& logName,
                                            const std::string& stateName) {
    const std::string notePath = replacementNotePathFor(logName);
    if (!files.canRead(notePath)) return std::nullopt;
    const FileRead noteFile = files.readFile(notePath);
    if (!noteFile) return noteFile.error;
    if (const std::optional<ReplacementNote> note = parseNote(noteFile.bytes)) {
        const FileRead log = files.readFile(logName);
        // A log that cannot be read is left for the loader to report; the note waits.
        if (!log) return std::nullopt;
        if (describeLog(log.bytes) == note->logDescription) {
            std::vector<std::pair<std::string, std::string>> writes{{stateName, note->stateBytes}};
            for (const NotedSideFile& side : note->sideFiles)
                writes.emplace_back(logName + side.extension, side.bytes);
            for (const auto& [path, bytes] : writes) {
                const FileRead now = files.readFile(path, /*regularOnly=*/true);
                if (now && now.bytes == bytes) continue;
                if (std::optional<IoError> error = replaceDurably(files, path, bytes)) return error;
            }
        }
    }
    // The log is the old one (the stop came before its rename), or the note was not ours.
    return removeNote(files, logName);
}

}  // namespace logvane
