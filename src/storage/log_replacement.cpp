#include "storage/log_replacement.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "storage/log_file.h"
#include "storage/state_file.h"

namespace logvane {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kNoteHeading = "logvane replacement 1";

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

// The note: heading, the log's length and checksum, the state file's bytes.
std::string noteBytes(std::string_view logBytes, std::string_view stateBytes) {
    return std::string(kNoteHeading) + "\n" + describeLog(logBytes) + "\n" +
           std::string(stateBytes);
}

struct ReplacementNote {
    std::string logDescription, stateBytes;
};

std::optional<ReplacementNote> parseNote(std::string_view bytes) {
    const std::size_t first = bytes.find('\n');
    if (first == std::string_view::npos || bytes.substr(0, first) != kNoteHeading)
        return std::nullopt;
    const std::size_t second = bytes.find('\n', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    ReplacementNote note{std::string(bytes.substr(first + 1, second - first - 1)),
                         std::string(bytes.substr(second + 1))};
    if (!note.stateBytes.ends_with(kLineEnd)) return std::nullopt;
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
    std::string bytes;
    bytes.reserve(log.size() * (kLogLineLength + kLineEnd.size()));
    for (const QsoRecord& record : log.records()) {
        bytes += formatLogLine(record);
        bytes += kLineEnd;
    }
    return bytes;
}

LogReplacement::LogReplacement(FileSystem& files, std::string logName, std::string stateName,
                               const QsoLog& log, const ContestState& state)
    : files_(files),
      logName_(std::move(logName)),
      stateName_(std::move(stateName)),
      logBytes_(logFileBytes(log)),
      stateBytes_(formatStateLine(state) + std::string(kLineEnd)) {}

std::optional<IoError> LogReplacement::run() {
    while (step_ < kSteps) {
        std::optional<IoError> error;
        switch (step_) {
            case 0:
                error = replaceDurably(files_, replacementNotePathFor(logName_),
                                       noteBytes(logBytes_, stateBytes_));
                break;
            case 1:
                error = replaceDurably(files_, logName_, logBytes_);
                break;
            case 2:
                error = replaceDurably(files_, stateName_, stateBytes_);
                break;
            default:
                error = removeNote(files_, logName_);
                break;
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
            const FileRead state = files.readFile(stateName);
            if (!state || state.bytes != note->stateBytes)
                if (std::optional<IoError> error =
                        replaceDurably(files, stateName, note->stateBytes))
                    return error;
        }
    }
    // The log is the old one (the stop came before its rename), or the note was not ours.
    return removeNote(files, logName);
}

}  // namespace logvane
