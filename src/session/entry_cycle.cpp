// The QSO entry cycle: send line, received line, confirmation, field steps, commit.
#include "console/line_editor.h"
#include "console/messages.h"
#include "contest/exchange_parser.h"
#include "contest/field_steps.h"
#include "contest/radio_bands.h"
#include "contest/scoring.h"
#include "screen/last_five.h"
#include "screen/main_screen.h"
#include "screen/printer_state.h"
#include "screen/section_grid.h"
#include "screen/status_panel.h"
#include "session/load_progress.h"
#include "session/session.h"
#include "storage/frequency_file.h"
#include "storage/loader.h"
#include "storage/log_file.h"
#include "storage/printer_log.h"
#include "storage/state_file.h"

namespace logvane {
namespace {

constexpr int kReceivedLineColumn = 40;  // right after "Rcvd: # " at column 32

}  // namespace

ReceivedExchange Session::checkedExchange(const std::string& line) {
    ReceivedExchange exchange = parseExchange(line, rules());
    // What the operator saw on the (Y/N) line and confirmed, before anything is asked for.
    if (history_) history_->takeFill(exchange);
    repromptNumber(console_, exchange);
    repromptPrecedence(console_, exchange, rules());
    repromptCallsign(console_, exchange);
    repromptCheck(console_, exchange);
    return exchange;
}

void Session::runCycle() {
    startCycle();
    for (;;) {
        nextContact();
        for (bool committed = false; !committed;) {
            try {
                // With enter_logs a No gives the line back to be mended; by default it is gone.
                for (std::string lineBack;;) {
                    receivedEntry(lineBack);
                    if (confirmLine()) break;
                    lineBack = options_.enterLogs ? receivedLine_ : std::string();
                }
                ReceivedExchange exchange = checkedExchange(receivedLine_);
                commitContact(exchange);
                committed = true;
            } catch (const ReenterExchange&) {
                // The abandoned exchange leaves nothing behind; the entry starts again.
                receivedLine_.clear();
                typedLine_.clear();
                console_.setColor(7, 0);
            }
        }
    }
}

void Session::startCycle() {
    LoadInputs inputs{settings_.logName, settings_.stateName, settings_.logFound,
                      settings_.stateFound};
    // A change to the log stopped before its state file followed is finished first.
    if (settings_.logFound && settings_.stateFound) store_->settle();
    ScreenLoadProgress progress(console_);
    LogAgreement agreement;
    if (std::optional<std::string> error =
            loadPreviousLog(progress, files_, inputs, state_, log_, sections_, &agreement)) {
        console_.locate(23, 1);
        console_.beep();
        console_.writeLine(error->substr(0, 80));
        exitAfterKey(console_, 1);
    }
    if (!agreement.agrees) askToRecount(agreement);
    store_->takeLogAsRead();
    recomputeScore(state_);
    // A commit stopped between its two writes leaves the state file a contact behind; it is
    // brought level now, or a second such stop would leave it two behind and lose a count. A
    // recount the operator chose is kept the same way, with or without a log file.
    if (settings_.stateFound) {
        const StateFileRead read = readStateFile(files_, settings_.stateName);
        if (read.items && read.items->nextSerial != static_cast<double>(state_.nextSerial))
            store_->writeState(state_);
    }
    console_.clearScreen();
    drawLastFiveFrame(console_);
    drawPanelBox(console_);
    drawMainFrame(console_);
    // From here on Ctrl-C asks, as F10 does: the log is open.
    console_.setCtrlCEndsProgram(false);
    console_.addStepSource([this] { fitBottomRows(console_); });
    clock_->tick(console_);
    console_.enableKey(Event::F10);
    console_.enableKey(Event::F3);
    console_.enableKey(Event::F5);
    drawSectionGrid(console_, sections_);
    console_.enableTimer();
    if (sender_) sender_->start();
    if (radio_) {
        radio_->start();
        checkFrequencyFile();
    }
    if (options_.makeNetwork) {
        const std::string stationLog = stationLogName(settings_.logName);
        networkLink_ = options_.makeNetwork(stationLog);
        network_.emplace(console_, files_, *networkLink_, settings_.logName, stationLog,
                         options_.networkNode);
        serials_.emplace(
            console_, files_, *networkLink_, settings_.logName, options_.networkNode,
            [this] {
                // Only an empty received line waiting on row 14 may see its serial change.
                return typedLine_.empty() && console_.cursorRow() == 14 &&
                       console_.cursorColumn() == kReceivedLineColumn;
            },
            [this] { writeSendLine(); });
        network_->setSerials([this](std::size_t n) { return serials_->serialOf(n); },
                             [this](const NetworkNews& news) { serials_->news(news); });
        serials_->setOperator(options_.operatorCall);
        network_->setOperators([this](std::size_t n) { return serials_->operatorOf(n); });
        serials_->start(log_, *network_);
        corrections_->useSerials([this](std::size_t n) { return serials_->serialOf(n); });
        // Row 1 between the date and the title, or above the status panel when the radio has
        // that place.
        network_->start(log_, radio_ ? 4 : 1, radio_ ? 58 : 12);
        // A saved correction goes to the station like a commit.
        store_->onChange([this](const LogChange&) { network_->committed(log_); });
    }
    corrections_->start();
    figures_->start();
    if (network_) {
        station_.emplace(console_, *figures_, options_.networkNode, sections_);
        station_->useSerials([this](std::size_t n) { return serials_->serialOf(n); });
        station_->start(log_, network_->others());
        network_->onRecord([this](const NetworkRecord& record) {
            if (record.change == NetworkChange::kDelete)
                station_->removed(record.node, record.number);
            else
                station_->took(record);
        });
        store_->onChange([this](const LogChange& change) {
            station_->ownChanged(log_, change.number, change.kind == LogChange::Kind::Deleted);
        });
        workedBefore_->useStation(station_->tally());
    }
    // Row 1 where the radio and the network leave it free, else above the status panel, after
    // the network's cell when that is there too.
    if (scorePost_) {
        if (station_) scorePost_->useStation(station_->tally());
        if (!radio_ && !network_)
            scorePost_->start(1, 12, 16);
        else if (radio_ && network_)
            scorePost_->start(4, 69, 12);
        else
            scorePost_->start(4, 58, 16);
    }
    if (history_) history_->start();
}

void Session::askToRecount(const LogAgreement& agreement) {
    // Which of the two is wrong cannot be known; the operator decides, nothing is guessed.
    const std::string counted = formatSingle(agreement.stateNextSerial - 1);
    const std::string message = settings_.stateName + " counts " + counted + " contacts, but " +
                                settings_.logName + " holds " + std::to_string(agreement.logLines) +
                                " lines.";
    console_.locate(23, 1);
    console_.beep();
    console_.write(message.substr(0, 80));
    console_.locate(24, 1);
    console_.write("Press Y to recount the state from the log's lines, any other key to leave");
    const Key key = console_.waitKey();
    writeBlanks(console_, 23, 1, 80);
    writeBlanks(console_, 24, 1, 80);
    if (key.code != 'Y' && key.code != 'y') throw ProgramExit{1};
    state_.validQsoCount = agreement.recountValid;
    state_.multiplierCount = agreement.recountMultipliers;
}

void Session::nextContact() {
    // With a network the panel counts the station; the state file keeps this node's own.
    const ContestState shown = station_ ? station_->shown(state_) : state_;
    showMultiplierCount(console_, shown);
    showScore(console_, shown);
    showValidQsoCount(console_, shown);
    showPrinterState(console_, printerLogOn_);
    showFileName(console_, settings_.logName);
    showBandName(console_, std::string(bandNameOfMhz(state_.activeBand)));
    if (station_)
        figures_->showLastFiveLines();
    else
        showLastFive(console_, log_, state_.nextSerial);
    sentSerial_ = formatSerial(state_.nextSerial);
    if (state_.lastSectionNew && !station_)
        showSectionWorked(console_, sections_, state_.lastSectionIndex);
    writeSendLine();
}

void Session::writeSendLine() {
    sentSerial_ = formatSerial(serials_ ? serials_->current() : state_.nextSerial);
    console_.locate(14, 2);
    console_.setColor(15, 0);
    console_.write("Send: # ");
    console_.setColor(7, 0);
    console_.writeLine(sentSerial_ + " " + state_.ownExchange);
    if (serials_) serials_->showMark();
}

void Session::receivedEntry(std::string_view lineBack) {
    for (std::string initial(lineBack);; initial.clear()) {
        figures_->showLastFiveAgain();
        writeBlanks(console_, 14, 32, 45);
        writeBlanks(console_, 15, 1, 80);
        workedBefore_->forget();
        if (history_) {
            // A fill offered to a line given up (F7 at the question) goes with it.
            history_->rowTaken();
            history_->dropFill();
        }
        if (partialCalls_) partialCalls_->clear();
        EditEnd end = EditEnd::Abandoned;
        {
            EventSwitch f1(console_, Event::F1, true);
            receivedLine_.clear();
            typedLine_.clear();
            console_.locate(14, 32);
            console_.setColor(15, 0);
            console_.write("Rcvd: # ");
            console_.setColor(7, 0);
            // Another node's contact is drawn as it comes while the line is typed.
            StationView::LiveLine live(station_ ? &*station_ : nullptr);
            CheckRequest check;
            check.requested = &dupeCheckRequested_;
            check.check = [this](const std::string& typed) {
                // A call another node of the station logged is a dupe here too.
                if (network_) {
                    const std::string call = parseExchange(typed, rules()).callsign;
                    if (network_->workedElsewhere(call == notFoundMarker ? typed : call)) {
                        flashMessage(console_, "DUPE", std::chrono::milliseconds(500));
                        return;
                    }
                }
                checkNeeded(console_, typed, log_, rules());
            };
            check.changed = [this](const std::string& typed) {
                typedLine_ = typed;
                figures_->showLastFiveAgain();
                if (partialCalls_) partialCalls_->show(typed);
                workedBefore_->show(typed);
                if (history_) history_->typed(typed, workedBefore_->showing());
            };
            check.otherKey = [this](Key key, const std::string& typed) {
                return entryKeys_.offer(key, typed);
            };
            end = editField(console_, receivedLine_, 30, &check, {}, initial);
        }
        if (partialCalls_) partialCalls_->clear();
        // The earlier contact stays on row 15 until the confirmation is answered.
        if (end == EditEnd::OpenBrowse) {
            workedBefore_->clear();
            if (history_) history_->clearRow();
            corrections_->browse();
            continue;
        }
        if (!receivedLine_.empty() && !isBlankLine(receivedLine_)) return;
    }
}

bool Session::confirmLine() {
    console_.enableKey(Event::F7);
    int column = kReceivedLineColumn + static_cast<int>(receivedLine_.size()) + 2;
    if (history_) column = history_->offerFill(receivedLine_, column);
    console_.locate(14, column);
    console_.setColor(15, 0);
    console_.write("(Y/N) _");
    console_.setColor(7, 0);
    Key key = console_.waitKey();
    // The field steps and the section question use row 15 from here on.
    {
        CursorGuard guard(console_);
        workedBefore_->clear();
        if (history_) history_->clearRow();
    }
    int code = key.code;
    if (code >= 'a' && code <= 'z') code -= 32;
    if (options_.enterLogs && code == keycode::Enter) code = 'Y';
    console_.locateColumn(console_.cursorColumn() - 1);
    console_.write(" ");
    console_.write(std::string(1, code >= 32 ? static_cast<char>(code) : ' '));
    if (code == 'Y') return true;
    if (history_) history_->dropFill();
    writeBlanks(console_, 14, 32, 48);
    return false;
}

void Session::commitContact(ReceivedExchange& exchange) {
    {
        // A quit pressed during the commit waits for its end, so it never meets half a contact.
        EventHold holdQuit(console_, Event::F10);
        // The radio's band change waits too: the contact keeps the band and the frequency of
        // the moment it was committed.
        EventHold holdRadio(console_, Event::Radio);
        const std::optional<RadioFrequency> frequency =
            radio_ ? radio_->frequencyNow() : std::nullopt;
        auto step = [this] { console_.stepBoundary(); };
        console_.disableKey(Event::F7);
        step();
        const ContestState beforeContact = state_;
        const bool firstContact = log_.empty();
        // The record holds the call as the log's index compares it.
        exchange.callsign = trim(exchange.callsign);
        // The own counts and state file are this node's log's alone; the station's are kept
        // apart, so a recount of the own log always agrees with its state file.
        const bool duplicate = isDuplicate(exchange.callsign, log_);
        step();
        if (!duplicate) {
            ++state_.validQsoCount;
            resolveSection(console_, exchange.section, sections_, state_,
                           rules().sections->retiredHints);
            if (state_.lastSectionNew) ++state_.multiplierCount;
        } else {
            // A duplicate counts nothing, but its record holds the section heard, as any does.
            askForSection(console_, exchange.section, sections_, rules().sections->retiredHints);
        }
        step();
        const QsoRecord record = buildRecord(exchange, state_, clock_->utcStamp(console_));
        // The band the record carries: a frequency off it would be the radio's, not the contact's.
        const int contactBand = findBandOfMhz(state_.activeBand);
        log_.append(record);
        figures_->add(record);
        step();
        // A new log's state file (counting nothing yet) goes first.
        store_->writeFirstState(beforeContact);
        // Before the log line, so that a log's contacts never stand without their rules.
        if (firstContact) recordLogRules(record);
        store_->append(record);
        step();
        if (frequency && bandForFrequency(frequency->hz) == contactBand)
            recordFrequency(static_cast<long long>(log_.size()), frequency);
        // Before it is published: the other nodes learn the serial with the contact.
        if (serials_) store_->persist([&] { return serials_->committed(log_.size()); });
        state_.nextSerial = static_cast<long long>(log_.size()) + 1;
        step();
        recomputeScore(state_);
        step();
        // The contact is safe on disk with its line; the state line follows the update that
        // shows the next contact, since a start counts a log's last contact itself when the
        // state file is one behind.
        console_.afterNextUpdate([this] { finishCommit(); });
        if (station_) station_->committed(log_);
        step();
        showScore(console_, station_ ? station_->shown(state_) : state_);
        step();
        if (printerLogOn_) printContact(record);
        step();
        clearEntryArea(console_);
        figures_->show();
        typedLine_.clear();
        if (sender_) sender_->afterCommit();
    }
    console_.stepBoundary();
}

void Session::finishCommit() {
    store_->writeState(state_);
    // Published only once it is safe here: this node's own files are the authority.
    if (network_) network_->committed(log_);
    if (options_.afterCommit) options_.afterCommit(state_, log_);
}

void Session::printContact(const QsoRecord& record) {
    // The contact is already safe on disk; a printer that cannot take the line is only reported.
    if (console_.printLine(formatPrinterLine(record, sentSerial_)))
        flashMessage(console_, "Printer not ready", std::chrono::milliseconds(500));
}

void Session::checkFrequencyFile() {
    const std::string path = frequencyFileName(settings_.logName);
    const FrequencyFileRead read =
        readFrequencyFile(files_, path, static_cast<long long>(log_.size()));
    if (read.missing || read.clean()) return;
    std::optional<IoError> error = read.error;
    if (!error) error = rewriteFrequencyFile(files_, path, read.frequencies);
    if (error)
        flashMessage(console_, ("Frequencies: " + error->message()).substr(0, 60),
                     std::chrono::seconds(1));
}

void Session::recordFrequency(long long serial, const std::optional<RadioFrequency>& frequency) {
    const std::optional<IoError> error =
        appendFrequency(files_, frequencyFileName(settings_.logName), serial,
                        ContactFrequency{frequency->hz, frequency->mode});
    if (error)
        flashMessage(console_, ("Frequency not saved: " + error->message()).substr(0, 60),
                     std::chrono::seconds(1));
}

}  // namespace logvane
