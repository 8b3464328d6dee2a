#include "session/log_store.h"

#include "console/messages.h"
#include "storage/state_file.h"

namespace logvane {

LogStore::LogStore(ConsoleServices& console, FileSystem& files, const QsoLog& log,
                   std::string logName, std::string stateName, bool stateFound, Exits exits)
    : console_(console),
      files_(files),
      log_(log),
      logName_(std::move(logName)),
      stateName_(std::move(stateName)),
      exits_(std::move(exits)),
      writer_(files_, logName_),
      stateFileWritten_(stateFound) {}

void LogStore::persist(const std::function<std::optional<IoError>()>& write) {
    for (;;) {
        std::optional<IoError> error = write();
        if (!error) return;
        const Key key = showProblem("Cannot write " + error->message(),
                                    quitting_ ? "Press a key to try again, F10 to leave unsaved"
                                              : "Press a key to try again, F10 to quit");
        if (key == Key::extended(scan::F10)) {
            if (quitting_) exits_.leave();
            exits_.quit();
        }
    }
}

void LogStore::settle() {
    persist([&] { return settleLogReplacement(files_, logName_, stateName_); });
}

void LogStore::writeState(const ContestState& state) {
    persist([&] { return writeStateFile(files_, stateName_, state); });
    stateFileWritten_ = true;
}

void LogStore::writeFirstState(const ContestState& before) {
    if (!stateFileWritten_) writeState(before);
}

void LogStore::append(const QsoRecord& record) {
    persist([&] { return appendOnce(record); });
}

std::optional<IoError> LogStore::appendOnce(const QsoRecord& record) {
    LogFileWriter::Result result = writer_.append(record);
    if (!result.changedElsewhere) return result.error;
    // Appending to a file that is not the one left would mix two logs; memory holds them all.
    for (;;) {
        const Key key =
            showProblem(result.error->file + " " + result.error->reason,
                        "Press Y to write the whole log again from memory, F10 to leave");
        if (key == Key::extended(scan::F10)) exits_.leave();
        if (key.code == 'Y' || key.code == 'y') break;
    }
    persist([&] { return writer_.rewrite(log_); });
    return std::nullopt;
}

void LogStore::replace(const ContestState& state, const LogChange& change,
                       std::vector<SideFileBytes> sideFiles) {
    pendingSideFiles_ = sideFiles;
    pending_.emplace(files_, logName_, stateName_, log_, state, std::move(sideFiles));
    persist([&] { return pending_->run(); });
    pending_.reset();
    pendingSideFiles_.clear();
    // The log is a new file now; the next append must take it for the program's own.
    writer_.noteCurrentFile();
    stateFileWritten_ = true;
    for (const auto& listener : listeners_) listener(change);
}

void LogStore::saveAtQuit(const ContestState& state, bool wholeLog) {
    quitting_ = true;
    if (wholeLog && !pending_) persist([&] { return writer_.rewrite(log_); });
    if (pending_) {
        // A change whose files are not yet all written: they go together again. A deletion's
        // frequencies go too, or the next contact given its serial would inherit one. The
        // stopped change is finished first: its state file may be cut, and until it is whole
        // the note is the only copy of its line, which the quit's note would write over.
        persist([&] { return pending_->run(); });
        pending_.emplace(files_, logName_, stateName_, log_, state, pendingSideFiles_);
        persist([&] { return pending_->run(); });
    } else {
        writeState(state);
    }
}

Key LogStore::showProblem(const std::string& first, const std::string& second) {
    CursorGuard guard(console_);
    console_.setColor(12, 0);
    writeBlanks(console_, 13, 1, 80);
    console_.locate(13, 1);
    console_.write(first.substr(0, 80));
    console_.setColor(12, 0);
    writeBlanks(console_, 15, 1, 80);
    console_.locate(15, 2);
    console_.write(second);
    console_.setColor(7, 0);
    console_.playTones("L64DB");
    // F10 is read as a key here: it must work even while the commit holds the quit event.
    Key key{};
    {
        EventSwitch quitAsKey(console_, Event::F10, false);
        key = console_.waitKey();
    }
    writeBlanks(console_, 13, 1, 80);
    writeBlanks(console_, 15, 1, 80);
    return key;
}

}  // namespace logvane
