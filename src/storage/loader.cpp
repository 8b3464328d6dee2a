#include "storage/loader.h"

#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "storage/log_file.h"
#include "storage/state_file.h"

namespace logvane {
namespace {

// The file is whole up to its last line end (an append that completed), not cut inside it.
bool endsWithCompleteLine(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\x1a'));
    return !bytes.empty() && !lastLineIsOpen(bytes);
}

// Takes the log back to its first `count` records.
void keepFirst(QsoLog& log, std::size_t count) {
    if (log.size() == count) return;
    QsoLog kept;
    kept.reserve(count);
    for (std::size_t i = 1; i <= count; ++i) kept.append(log.at(i));
    log = std::move(kept);
}

}  // namespace

std::optional<std::string> loadPreviousLog(LoadProgress& progress, FileSystem& files,
                                           const LoadInputs& inputs, ContestState& state,
                                           QsoLog& log, SectionTable& sections,
                                           LogAgreement* agreement) {
    // Both files are read and checked before anything changes, so a refusal changes nothing.
    std::optional<StateFileItems> items;
    if (inputs.stateFound) {
        StateFileRead read = readStateFile(files, inputs.stateName);
        if (!read.items) return read.error;
        items = std::move(read.items);
    }
    // The log is read a piece at a time, never held whole beside its records.
    std::optional<LogPieceReader> pieces;
    if (inputs.logFound) {
        pieces.emplace(files, inputs.logName);
        if (pieces->error()) return pieces->error()->message();
    }

    const ContestState stateBefore = state;
    state.nextSerial = 1;
    state.multiplierCount = 0;
    if (items) applyStateItems(*items, state);
    const double stateNext = items ? items->nextSerial : 0;
    if (!inputs.logFound) {
        // A missing log is a log of no lines: a state file that counts contacts disagrees.
        if (agreement) {
            agreement->agrees = !items || stateNext == 1 || stateNext == 0;
            agreement->stateNextSerial = stateNext;
            agreement->logLines = 0;
            agreement->recountValid = agreement->recountMultipliers = 0;
        }
        return std::nullopt;
    }

    const std::size_t before = log.size();
    const std::size_t expected =
        static_cast<std::size_t>(pieces->size()) / (kLogLineLength + 2) + 1;
    log.reserve(before + expected);
    // A contest log's calls are nearly all distinct: the index is sized for one a line, so it
    // never regrows during the load, and fitted after it to the calls it holds.
    log.reserveCalls(before + expected);
    progress.startReading(inputs.logName);
    // Each line is parsed where it lies in the file's bytes, straight into the log. A counter
    // that nobody would see is not written: only when the screen is next shown (asked every
    // so many lines, the clock being dearer than a line), and the last one, which stays.
    constexpr std::size_t kProgressEvery = 256;
    std::size_t lineCount = 0;
    std::vector<bool> firstOfItsCall;  // a contact that counts, kept for the scoring below
    firstOfItsCall.reserve(expected);
    // Records go into the log a batch at a time, for the call index to fetch ahead.
    std::array<QsoRecord, 64> batch;
    std::size_t batched = 0;
    auto flush = [&] {
        log.appendAll(std::span<const QsoRecord>(batch.data(), batched), firstOfItsCall);
        batched = 0;
    };
    auto readLine = [&](std::string_view line) {
        if (lineCount % kProgressEvery == 0 && progress.countDue())
            progress.reading(state.nextSerial);
        QsoRecord& record = batch[batched++];
        if (parseLogLineInto(line, record)) state.lastLoggedBand = bandOfParsedMark(record);
        if (batched == batch.size()) flush();
        ++state.nextSerial;
        ++lineCount;
    };
    for (std::string_view line; pieces->next(line);) readLine(line);
    flush();
    bool lastLineComplete = pieces->lastLineComplete();
    if (pieces->error() || pieces->sawEndOfFile()) {
        // A failure or a code 26 part way: what was read is taken back, so that a refusal
        // changes nothing, and a log with a code 26 is read whole for the checks it needs.
        const std::optional<IoError> failure = pieces->error();
        pieces.reset();
        keepFirst(log, before);
        state = stateBefore;
        if (failure) return failure->message();
        FileRead file = files.readFile(inputs.logName, /*regularOnly=*/true);
        if (!file) return file.error->message();
        // Reading stops at a code 26; what follows it would be lost at the next rewrite.
        if (std::optional<std::size_t> line = misplacedEndOfFile(file.bytes))
            return inputs.logName + ": line " + std::to_string(*line) +
                   " holds a code 26 (end of file) with more of the file after it";
        lastLineComplete = endsWithCompleteLine(file.bytes);
        state.nextSerial = 1;
        state.multiplierCount = 0;
        if (items) applyStateItems(*items, state);
        lineCount = 0;
        firstOfItsCall.clear();
        LogLineReader reader(file.bytes);
        for (std::string_view line; reader.next(line);) readLine(line);
        flush();
    }
    pieces.reset();
    log.fitCallIndex();
    if (lineCount > 0) progress.reading(state.nextSerial - 1);

    // A commit appends its line before it rewrites the state file; a stop between the two
    // leaves the state file counting every line but the last, and that contact is counted
    // here the way its commit would have. The state file never lags by more, nor leads.
    const double lines = static_cast<double>(lineCount);
    const bool countLastContact = items && lineCount > 0 && lastLineComplete && stateNext == lines;
    if (agreement) {
        agreement->agrees = !items || stateNext == lines + 1 || stateNext == lines;
        agreement->stateNextSerial = stateNext;
        agreement->logLines = static_cast<long long>(lineCount);
    }

    progress.startScoring();
    long long valid = 0, multipliers = 0;
    for (std::size_t r = 1; r <= lineCount; ++r) {
        if (r == lineCount || (r % kProgressEvery == 0 && progress.countDue()))
            progress.scoring(static_cast<long long>(r));
        const QsoRecord& record = log.at(before + r);
        // Only a contact that counts works its section, as in the running program: a
        // duplicate does not.
        if (!firstOfItsCall[r - 1]) continue;
        ++valid;
        std::size_t row = sections.findSection(record.section());
        const bool newSection = row != 0 && sections.markWorked(row);
        if (newSection) ++multipliers;
        // Loading only marks; the counts come from the state file.
        if (countLastContact && r == lineCount) {
            ++state.validQsoCount;
            if (newSection) ++state.multiplierCount;
        }
    }
    if (agreement) {
        agreement->recountValid = valid;
        agreement->recountMultipliers = multipliers;
    }
    return std::nullopt;
}

}  // namespace logvane
