#include "session/session.h"

#include "screen/section_grid.h"
#include "screen/status_panel.h"
#include "storage/file_system.h"

namespace logvane {

Session::Session(ConsoleServices& console, FileSystem& files, const RunOptions& options)
    : console_(console), files_(files), options_(options) {
    if (options_.radio) radio_.emplace(console_, *options_.radio, state_);
    if (options_.keyerDevice)
        sender_.emplace(console_, *options_.keyerDevice, options_.keyer, [this] {
            // A serial that went out on the air stays this contact's.
            if (serials_) serials_->given();
            return messageFields();
        });
    if (options_.history)
        history_.emplace(console_, options_.history, options_.historyBadLines, options_.historyFill,
                         options_, sections_);
}

MessageFields Session::messageFields() const {
    MessageFields f;
    f.mycall = state_.ownCall;
    f.call = messageCall(typedLine_, log_.empty() ? "" : log_.at(log_.size()).callsign(), rules());
    f.nr = std::to_string(serials_ ? serials_->current() : state_.nextSerial);
    f.prec = state_.ownPrecedence;
    f.check = state_.ownCheck;
    f.section = state_.ownSection;
    return f;
}

void Session::run(std::string_view commandLineText) {
    // Until the main screen there is nothing to save: Ctrl-C is a way out.
    console_.setCtrlCEndsProgram(true);
    settings_ = runStartup(console_, commandLineText, files_, options_.utcOffsetFromSystem);
    // A replace stopped by a crash leaves its temporary; nothing else will ever use it. The
    // lock is held now, so no other run of this log is writing one.
    removeLeftoverLogTemporaries(files_, settings_.logName);
    takeLogRules();
    store_.emplace(console_, files_, log_, settings_.logName, settings_.stateName,
                   settings_.stateFound,
                   LogStore::Exits{[this] { quitDialogue(); }, [this] { leaveWithoutSaving(); }});
    store_->onChange([this](const LogChange&) {
        if (options_.afterChange) options_.afterChange(state_, log_);
    });
    console_.printer().setDefaultPath(settings_.logName + ".PRN");
    refuseDamagedStateFile();
    // Before any question of the log: every stamp from here on is made with this offset.
    settings_.utcOffsetHundreds = confirmUtcOffset(console_, settings_.utcOffsetHundreds);
    clock_.emplace(settings_.utcOffsetHundreds);
    figures_.emplace(console_, log_, state_, [this] { return clock_->utcStamp(console_); });
    workedBefore_.emplace(console_, log_, rules());
    if (options_.scorePost.poster)
        scorePost_.emplace(console_, options_.scorePost, log_, state_, settings_.utcOffsetHundreds,
                           LOGVANE_VERSION);
    corrections_.emplace(
        console_, files_, settings_.logName, log_, state_, sections_, rules(), *store_, *figures_,
        LogCorrections::Entry{[this](const std::string& line) { return checkedExchange(line); },
                              [this] { writeSendLine(); }, printerLogOn_,
                              // With a network the panel and the grid count the station.
                              [this] {
                                  if (station_) {
                                      station_->drawCounts();
                                      station_->drawGrid();
                                  } else {
                                      showMultiplierCount(console_, state_);
                                      showScore(console_, state_);
                                      showValidQsoCount(console_, state_);
                                      drawSectionGrid(console_, sections_);
                                  }
                              }});
    stationSetup();
    runCycle();
}

}  // namespace logvane
