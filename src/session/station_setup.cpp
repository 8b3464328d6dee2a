// Station set-up and the initial band.
#include <chrono>
#include <cmath>

#include "console/calendar.h"
#include "console/line_editor.h"
#include "console/messages.h"
#include "contest/rules.h"
#include "contest/section_lists.h"
#include "screen/band_change.h"
#include "screen/printer_state.h"
#include "session/log_rules.h"
#include "session/session.h"
#include "storage/file_system.h"
#include "storage/log_replacement.h"
#include "storage/rules_file.h"
#include "storage/state_file.h"

namespace logvane {
namespace {

// The state file keeps these answers between double quotes, which cannot hold one.
constexpr std::string_view kNotInOwnExchange = "\"";

}  // namespace

void Session::stationSetup() {
    if (!settings_.stateFound) {
        for (int row = 18; row <= 23; ++row) writeBlanks(console_, row, 1, 80);
        struct Question {
            int row;
            const char* prompt;
            int maxLength;
            std::string* field;
            const std::string& answer;  // from the config file, shown to be taken with Enter
        };
        const OwnExchangeAnswers& given = options_.ownExchange;
        const Question questions[] = {
            {18, "What is your Station Call Sign: ", 10, &state_.ownCall, given.call},
            {19, "What is your Precedent: ", 1, &state_.ownPrecedence, given.precedence},
            {20, "What is your Check: ", 2, &state_.ownCheck, given.check},
            {21, "What is your ARRL Section: ", 8, &state_.ownSection, given.section},
        };
        for (const Question& q : questions) {
            for (;;) {
                // Esc, or an answer emptied, keeps the given one as the editor keeps any.
                *q.field = q.answer;
                console_.locate(q.row, 1);
                console_.write(q.prompt);
                editField(console_, *q.field, q.maxLength, nullptr, kNotInOwnExchange, q.answer);
                if (q.field != &state_.ownPrecedence || !rules().checksOwnPrecedence ||
                    isPrecedenceOf(rules(), upperCased(*q.field)))
                    break;
                console_.playTones(tones::kRefusedBackspace);
                writeBlanks(console_, q.row, 1, 80);
            }
            if (!q.answer.empty()) {
                // The row shows the answer kept, also where it was erased before an Enter.
                writeBlanks(console_, q.row, 1, 80);
                console_.locate(q.row, 1);
                console_.write(q.prompt);
                console_.write(*q.field);
            }
        }
        state_.ownCall = upperCased(state_.ownCall);
        state_.ownPrecedence = upperCased(state_.ownPrecedence);
        state_.ownSection = upperCased(state_.ownSection);
        state_.rebuildOwnExchange();
    }
    installHandlers();
    state_.nextSerial = 1;
    loadSections();
    if (options_.scp || history_) {
        partialCalls_.emplace(console_, log_, options_.scp,
                              history_ ? &history_->history() : nullptr);
        // The run goes on without the list, but a script that started it learns it was not used.
        if (options_.scp && !partialCalls_->loadList(files_, options_.scpFile)) exitStatus_ = 1;
    }
    askInitialBand();
}

void Session::installHandlers() {
    // The received line's keys, a row per part: the speed keys, Tab, and Up for the browse.
    if (sender_) sender_->addEntryKeys(entryKeys_);
    figures_->addEntryKeys(entryKeys_);
    corrections_->addEntryKeys(entryKeys_);
    // At the start of each minute, so row 1 shows the minute a commit is stamped with.
    console_.onTimer(
        std::chrono::minutes(1),
        [this] {
            clock_->tick(console_);
            figures_->show();
            if (scorePost_) scorePost_->minute();
        },
        ConsoleServices::TimerPhase::wallClock);
    console_.onKey(Event::F1, [this] { dupeCheckRequested_ = true; });
    console_.onKey(Event::F10, [this] { quitDialogue(); });
    console_.onKey(Event::F5, [this] {
        if (const std::optional<std::int64_t> hz =
                radio_ ? radio_->contestBandHz() : std::nullopt) {
            refuseBandChange(console_, *hz);
            return;
        }
        changeBand(console_, state_);
        figures_->show();
    });
    console_.onKey(Event::F3, [this] { togglePrinterLog(console_, printerLogOn_); });
    console_.onKey(
        Event::F7, [] { throw ReenterExchange{}; }, /*exclusive=*/true);
}

void Session::loadSections() { sections_.loadFrom(rules().sections->groups()); }

void Session::askInitialBand() {
    std::optional<std::string> radioBand;
    if (radio_) radioBand = radio_->startingBandName();
    std::string name;
    for (;;) {
        writeBlanks(console_, 22, 1, 80);
        console_.locate(22, 1);
        console_.write("Initial Band Selection (Ex: 80M)  \xAF ");
        console_.locate(22, 39);
        editField(console_, name, 4, nullptr, {}, radioBand.value_or(""));
        name = trim(name);
        if (name.size() < 3) {
            console_.playTones("L64AD");
            continue;
        }
        int band = findBand(name);
        if (band >= 0) {
            state_.activeBand = kBandTable[band].mhz;
            return;
        }
        console_.playTones("L16g");
    }
}

void Session::takeLogRules() {
    const std::string path = rulesFileName(settings_.logName);
    // A new log gets its file at its first commit; one left by a log deleted since is not its.
    if (!settings_.stateFound) return;
    const RulesFileRead read = readRulesFile(files_, path);
    if (read.rules) {
        if (const std::optional<RulesConflict> conflict =
                findRulesConflict(*read.rules, options_)) {
            console_.locate(23, 1);
            console_.beep();
            console_.writeLine(("The log " + settings_.logName + " keeps the " + conflict->what +
                                " " + conflict->kept + ", not " + conflict->named +
                                ". Returning to DOS.")
                                   .substr(0, 80));
            exitAfterKey(console_, 2);
        }
        options_.rules = &contestRules(read.rules->rules, read.rules->sections);
        return;
    }
    if (read.problem.empty()) return;
    // The run goes on under the rules given, as for a log from before rules files.
    console_.takeWaitingKeys();
    TypeAheadAside earlier(console_);
    console_.locate(23, 1);
    console_.beep();
    console_.write(read.problem.substr(0, 80));
    waitAnyKey(console_);
    for (int row : {23, 24}) writeBlanks(console_, row, 1, 80);
}

void Session::recordLogRules(const QsoRecord& record) {
    const long long offsetMinutes = std::llround(settings_.utcOffsetHundreds / 100.0 * 60.0);
    const LocalDateTime utc = fromEpochMs(toEpochMs(console_.localNow()) + offsetMinutes * 60000);
    Date date = std::chrono::year{utc.year} / utc.month / utc.day;
    int minute = utc.hour * 60 + utc.minute;
    // The stamp was read a moment before: a midnight passed since belongs to the stamp's day.
    if (const std::optional<int> stamped = stampMinute(record.utcTime())) {
        if (*stamped > minute) date -= std::chrono::days(1);
        minute = *stamped % (24 * 60);
    }
    const LogRules kept{std::string(rules().name), std::string(rules().sections->name),
                        FirstContact{date, minute}};
    if (const std::optional<IoError> error =
            writeRulesFile(files_, rulesFileName(settings_.logName), kept))
        flashMessage(console_, ("Rules not saved: " + error->message()).substr(0, 60),
                     std::chrono::seconds(1));
}

void Session::refuseDamagedStateFile() {
    if (!settings_.stateFound) return;
    StateFileRead read = readStateFile(files_, settings_.stateName);
    if (read.items) return;
    // An edit stopped while it wrote the state file over left the whole line in its note:
    // start-up writes it from there before the log is read, and the loader refuses the file if
    // the note does not belong to the log.
    if (settings_.logFound && files_.canRead(replacementNotePathFor(settings_.logName))) return;
    console_.locate(23, 1);
    console_.beep();
    console_.writeLine(read.error.substr(0, 80));
    exitAfterKey(console_, 1);
}

}  // namespace logvane
