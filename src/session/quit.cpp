// The quit dialogue, the final save and the session summary.
#include <cmath>
#include <cstdio>

#include "console/calendar.h"
#include "console/line_editor.h"
#include "contest/log_model.h"
#include "contest/scoring.h"
#include "session/session.h"
#include "storage/log_file.h"

namespace logvane {
namespace {

// 8 blanks, the label in 30 columns, 10 blanks, the value right-aligned in 7 (wider values
// keep all their digits).
std::string summaryLine(std::string_view label, long long value) {
    std::string text = std::string(8, ' ') + fixedWidth(label, 30) + std::string(10, ' ');
    std::string digits = groupThousands(value);
    if (digits.size() < 7) text += std::string(7 - digits.size(), ' ');
    return text + digits;
}

}  // namespace

void Session::quitDialogue() {
    EventSwitch timerOff(console_, Event::Timer, false);
    const int row = console_.cursorRow();
    const int column = console_.cursorColumn();
    // Keys typed before F10 were meant for the interrupted entry, never as the answer.
    TypeAheadAside earlierKeys(console_);

    console_.locate(13, 20);
    console_.setColor(15, 0);
    console_.writeLine("Are you SURE??? (Y/N) \xAF ");
    console_.playTones("L64DB", ConsoleServices::ToneKind::notice);
    console_.locate(13, 45);
    console_.setColor(15, 0);
    editField(console_, quitAnswer_, 1);
    console_.locate(13, 20);
    console_.setColor(7, 0);
    console_.write(std::string(30, ' '));

    const std::string answer = trim(quitAnswer_);
    if (answer.empty() || answer[0] != 'Y') {
        console_.locate(row, column);
        console_.setColor(7, 0);
        return;
    }
    timerOff.keep();
    saveAndSummarise();
}

void Session::saveAndSummarise() {
    // A quit taken from a commit's failed write finds the record in memory ahead of the count.
    state_.nextSerial = static_cast<long long>(log_.size()) + 1;
    recomputeScore(state_);
    if (state_.nextSerial > 1) {
        applyOffMark(log_);
        console_.locate(13, 15);
        console_.setColor(12, 0);
        console_.writeLine("Standbye...Saving Data File");
        console_.setColor(7, 0);
    }
    store_->saveAtQuit(state_, state_.nextSerial > 1);
    if (radio_) radio_->stop();
    // The log is safe: the last score goes out, waited for no longer than a post may take.
    if (scorePost_) scorePost_->quit();
    showSummary();
    exitAfterKey(console_, exitStatus_);
}

std::string Session::summaryDate() {
    // The UTC date, by calendar arithmetic on the local date and time.
    const long long offsetMinutes = std::llround(settings_.utcOffsetHundreds / 100.0 * 60.0);
    const LocalDateTime utc = fromEpochMs(toEpochMs(console_.localNow()) + offsetMinutes * 60000);
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", utc.month % 100, utc.day % 100,
                  utc.year % 10000);
    return text;
}

void Session::leaveMainScreen() {
    corrections_->stop();
    figures_->stop();
    if (serials_) serials_->stop();
}

void Session::showSummary() {
    leaveMainScreen();
    console_.clearScreen();
    console_.locate(1, 10);
    console_.setColor(15, 0);
    console_.writeLine("ARRL Sweepstakes Session Summary at " + clock_->clockUtcText() +
                       " UTC  on " + summaryDate());
    console_.setColor(7, 0);
    struct Row {
        int row;
        const char* label;
        long long value;
    };
    const Row rows[] = {
        {5, "Last Serial # Used: ", state_.nextSerial - 1},
        {7, "Total Multipliers So Far: ", state_.multiplierCount},
        {9, "Current Raw Score (QSO points):", state_.validQsoCount * 2},
        {11, "Current Score:", static_cast<long long>(state_.score)},
    };
    for (const Row& r : rows) {
        console_.locate(r.row, 10);
        console_.writeLine(summaryLine(r.label, r.value));
    }
    console_.locate(15, 10);
    console_.writeLine(std::string(8, ' ') + fixedWidth("Data saved in file:", 30));
    console_.locate(15, 65 - static_cast<int>(settings_.logName.size()));
    console_.write(settings_.logName);
    for (int i = 0; i < 5; ++i) console_.writeLine();
    console_.setColor(7, 0);
    console_.write(" ");
}

void Session::leaveWithoutSaving() {
    leaveMainScreen();
    console_.clearScreen();
    console_.locate(1, 1);
    console_.setColor(12, 0);
    console_.writeLine("Logvane ended without saving: the files hold the log as of their last");
    console_.writeLine("successful write.");
    console_.setColor(7, 0);
    console_.writeLine();
    exitAfterKey(console_, 1);
}

}  // namespace logvane
