#include "storage/loader.h"

#include <utility>
#include <vector>

#include "storage/log_file.h"
#include "storage/state_file.h"

namespace logvane {
namespace {

// The file is whole up to its last line end (an append that completed), not cut inside it.
bool endsWithCompleteLine(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\x1a'));
    return bytes.ends_with("\r\n");
}

}  // namespace

std::optional<std::string> loadPreviousLog(LoadProgress& progress, FileSystem& files,
                                           const LoadInputs& inputs, ContestState& state,
                                           QsoLog& log, SectionTable& sections) {
    // Both files are read and checked before anything changes, so a refusal changes nothing.
    std::optional<StateFileItems> items;
    if (inputs.stateFound) {
        StateFileRead read = readStateFile(files, inputs.stateName);
        if (!read.items) return read.error;
        items = std::move(read.items);
    }
    FileRead file;
    std::vector<std::string_view> lines;  // views into file.bytes
    bool lastLineComplete = false;
    if (inputs.logFound) {
        file = files.readFile(inputs.logName, /*regularOnly=*/true);
        if (!file) return file.error->message();
        lines = splitLogLineViews(file.bytes);
        lastLineComplete = endsWithCompleteLine(file.bytes);
    }

    state.nextSerial = 1;
    state.multiplierCount = 0;
    if (items) applyStateItems(*items, state);
    if (!inputs.logFound) return std::nullopt;

    // A commit appends its line before it rewrites the state file; a stop between the two
    // leaves the state file counting every line but the last, and that contact is counted
    // here the way its commit would have.
    const bool countLastContact = items && !lines.empty() && lastLineComplete &&
                                  items->nextSerial == static_cast<double>(lines.size());
    bool lastIsDuplicate = false;

    const std::size_t before = log.size();
    log.reserve(before + lines.size());
    progress.startReading(inputs.logName);
    // A counter that nobody would see is not written: only when the screen is next shown,
    // and the last one, which stays.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i + 1 == lines.size() || progress.countDue()) progress.reading(state.nextSerial);
        ParsedLogLine parsed = parseLogLine(lines[i]);
        if (parsed.band) state.lastLoggedBand = *parsed.band;
        if (countLastContact && i + 1 == lines.size())
            lastIsDuplicate = log.containsCall(parsed.record.callsign());
        log.append(std::move(parsed.record));
        ++state.nextSerial;
    }

    progress.startScoring();
    for (std::size_t r = 1; r <= lines.size(); ++r) {
        if (r == lines.size() || progress.countDue())
            progress.scoring(static_cast<long long>(r));
        std::size_t row = sections.findSection(log.at(before + r).section());
        // Loading only marks; the counts come from the state file.
        const bool newSection = row != 0 && sections.markWorked(row);
        if (countLastContact && r == lines.size() && !lastIsDuplicate) {
            ++state.validQsoCount;
            if (newSection) ++state.multiplierCount;
        }
    }
    return std::nullopt;
}

}  // namespace logvane
