#include "session/log_corrections.h"

#include <string>

#include "console/messages.h"
#include "contest/exchange_parser.h"
#include "contest/field_steps.h"
#include "contest/recount.h"
#include "contest/scoring.h"
#include "screen/log_browse.h"
#include "screen/section_grid.h"
#include "screen/status_panel.h"
#include "storage/frequency_file.h"
#include "storage/printer_log.h"

namespace logvane {
namespace {

constexpr int kMessageRow = 15;
constexpr int kMessageColumn = 2;

void writeMessage(ConsoleServices& console, std::string_view text, int colour) {
    writeBlanks(console, kMessageRow, 1, 80);
    console.locate(kMessageRow, kMessageColumn);
    console.setColor(colour, 0);
    console.write(text.substr(0, 78));
    console.setColor(7, 0);
}

// Asks a question on the message row; true for Y.
bool askYesNo(ConsoleServices& console, std::string_view question) {
    writeMessage(console, std::string(question) + " (Y/N) _", 15);
    console.locateColumn(console.cursorColumn() - 1);
    Key key = console.waitKey();
    const bool yes = key.code == 'Y' || key.code == 'y';
    writeBlanks(console, kMessageRow, 1, 80);
    return yes;
}

}  // namespace

LogCorrections::LogCorrections(ConsoleServices& console, FileSystem& files, std::string logName,
                               QsoLog& log, ContestState& state, SectionTable& sections,
                               const ContestRules& rules, LogStore& store, FiguresView& figures,
                               Entry entry)
    : console_(console),
      files_(files),
      logName_(std::move(logName)),
      log_(log),
      state_(state),
      sections_(sections),
      rules_(rules),
      store_(store),
      figures_(figures),
      entry_(std::move(entry)) {}

void LogCorrections::addEntryKeys(LineKeys& keys) {
    keys.add([this](Key key, const std::string& typed) {
        if (key == Key::extended(scan::Up) && typed.empty() && !log_.empty())
            return KeyAnswer::OpenBrowse;
        return KeyAnswer::Refuse;
    });
}

void LogCorrections::browse() {
    // The re-enter key means nothing here; it is given back as it was.
    EventSwitch noReenter(console_, Event::F7, false);
    struct WindowBack {
        LogCorrections& corrections;
        ~WindowBack() {
            // A quit confirmed in the browse leaves through here, past its summary screen.
            if (!corrections.mainScreenUp_) return;
            writeBlanks(corrections.console_, kMessageRow, 1, 80);
            corrections.figures_.redrawLastFive();
        }
    } windowBack{*this};
    BrowseView view(log_.size());
    // Polls without a key (the clock's minute) leave the window as it is.
    for (bool stale = true;;) {
        if (stale) showLogBrowse(console_, log_, view, serialOf_);
        const std::optional<Key> polled = console_.pollKey();
        stale = polled.has_value();
        if (!polled) continue;
        const Key key = *polled;
        writeBlanks(console_, kMessageRow, 1, 80);
        if (key == Key::character(keycode::Esc)) return;
        if (key == Key::extended(scan::Up)) {
            view.move(-1);
        } else if (key == Key::extended(scan::Down)) {
            if (view.lastChosen()) return;
            view.move(1);
        } else if (key == Key::extended(scan::PageUp)) {
            view.move(-BrowseView::kRows);
        } else if (key == Key::extended(scan::PageDown)) {
            view.move(BrowseView::kRows);
        } else if (key == Key::extended(scan::Home)) {
            view.choose(1);
        } else if (key == Key::extended(scan::End)) {
            view.choose(static_cast<long long>(log_.size()));
        } else if (key == Key::character(keycode::Enter)) {
            if (edit(view.chosen())) return;
        } else if (key == Key::character(keycode::Delete)) {
            if (!view.lastChosen()) {
                writeMessage(console_, "Only the last contact can be deleted; Enter edits this one",
                             12);
                continue;
            }
            if (askYesNo(console_, "Delete contact " + serialText(view.chosen()) + "?")) {
                deleteLast();
                return;
            }
        } else {
            console_.playTones(tones::kNeverAccepted);
        }
    }
}

std::string LogCorrections::serialText(std::size_t index) const {
    return formatSerial(static_cast<long long>(serialOf_ ? serialOf_(index) : index));
}

bool LogCorrections::edit(std::size_t index) {
    const QsoRecord old = log_.at(index);
    CursorGuard guard(console_);
    // Row 14 says which contact is open and what was sent to it, until the edit ends.
    struct SendLineBack {
        LogCorrections& corrections;
        ~SendLineBack() {
            if (corrections.mainScreenUp_) corrections.entry_.writeSendLine();
        }
    } sendLineBack{*this};
    writeBlanks(console_, 14, 2, 30);
    console_.locate(14, 2);
    console_.setColor(15, 0);
    console_.write("Edit: # ");
    console_.setColor(7, 0);
    console_.write(serialText(index) + " " + state_.ownExchange);
    writeBlanks(console_, 14, 32, 48);
    console_.locate(14, 32);
    console_.setColor(15, 0);
    console_.write("Rcvd: # ");
    console_.setColor(7, 0);
    std::string line;
    editField(console_, line, 30, nullptr, {}, receivedLineOf(old));
    writeBlanks(console_, 14, 32, 48);
    if (line.empty() || isBlankLine(line)) return false;

    ReceivedExchange exchange = entry_.readExchange(line);
    exchange.callsign = trim(exchange.callsign);
    // Looked up as the commit does: every record holds a section of the table, a dupe's too.
    askForSection(console_, exchange.section, sections_, rules_.sections->retiredHints);

    QsoRecord edited = old;
    edited.setRcvdNumber(exchange.number);
    edited.setPrecedence(exchange.precedence);
    edited.setCallsign(exchange.callsign);
    edited.setCheck(exchange.check);
    edited.setSection(exchange.section);
    const std::string serial = serialText(index);
    if (!askYesNo(console_, "Replace " + serial + " by " + receivedLineOf(edited) + "?"))
        return false;
    EventHold holdQuit(console_, Event::F10);
    log_.replace(index, edited);
    save({LogChange::Kind::Edited, index, edited}, "EDITED");
    return true;
}

void LogCorrections::deleteLast() {
    EventHold holdQuit(console_, Event::F10);
    const LogChange change{LogChange::Kind::Deleted, log_.size(), log_.at(log_.size())};
    const QsoRecord& removed = change.record;
    log_.removeLast();
    // The next contact takes the removed one's place: its band mark and its "+" mark if it was
    // the first of this run, and the end of an earlier run moves to the contact before it.
    if (removed.timeMark().starts_with('+')) state_.onMarkPending = true;
    if (removed.timeMark().starts_with('-') && !log_.empty() &&
        trimView(log_.at(log_.size()).timeMark()).empty()) {
        QsoRecord last = log_.at(log_.size());
        last.setTimeMark("-" + std::string(last.utcTime()));
        log_.replace(log_.size(), last);
    }
    state_.lastLoggedBand.clear();
    for (std::size_t i = log_.size(); i >= 1; --i)
        if (std::string_view mark = log_.at(i).bandMark(); mark.starts_with('*')) {
            state_.lastLoggedBand = trim(mark.substr(1));
            break;
        }
    // The frequency goes with its contact, or the next one sent this serial would inherit it;
    // in the same change as the log, so that a stop leaves the old files or the new ones.
    std::vector<SideFileBytes> sideFiles;
    const std::string frequencies = frequencyFileName(logName_);
    const FrequencyFileChange cut =
        frequenciesWithin(files_, frequencies, static_cast<long long>(log_.size()));
    if (cut.error)
        flashMessage(console_, ("Frequencies: " + cut.error->message()).substr(0, 60),
                     std::chrono::seconds(1));
    else if (cut.bytes)
        sideFiles.push_back({frequencies, *cut.bytes});
    save(change, "DELETED", std::move(sideFiles));
}

void LogCorrections::save(const LogChange& change, std::string_view mark,
                          std::vector<SideFileBytes> sideFiles) {
    const LogRecount recount = recountLog(log_, sections_);
    sections_ = recount.sections();
    state_.nextSerial = static_cast<long long>(log_.size()) + 1;
    state_.validQsoCount = recount.validQsoCount();
    state_.multiplierCount = recount.multiplierCount();
    recomputeScore(state_);
    // The last lookup's section may be needed again now; the grid is redrawn whole instead.
    state_.lastSectionNew = false;
    store_.replace(state_, change, std::move(sideFiles));
    const std::string serial = serialText(change.number);
    if (entry_.printerLogOn &&
        console_.printLine(formatPrinterLine(change.record, serial) + "  " + std::string(mark)))
        flashMessage(console_, "Printer not ready", std::chrono::milliseconds(500));
    if (entry_.drawCounts) {
        entry_.drawCounts();
    } else {
        showMultiplierCount(console_, state_);
        showScore(console_, state_);
        showValidQsoCount(console_, state_);
        drawSectionGrid(console_, sections_);
    }
    figures_.redrawLastFive();
    figures_.recount();
    entry_.writeSendLine();
}

}  // namespace logvane
