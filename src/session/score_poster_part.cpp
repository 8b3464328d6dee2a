/*
 * Builds score documents from the running log and passes them to the poster, then reads the
 * results back at step boundaries. start() settles the class and sends the first document,
 * minute() sends the later ones when due, and quit() sends the last and waits for it. Results come
 * through takeResult(), which colours the cell and says a failure once per run of failures. live_
 * gates all of this: it is off before start(), after a class error and from the quit on.
 */
#include "session/score_poster_part.h"

#include <cmath>
#include <cstdio>

#include "console/calendar.h"
#include "console/messages.h"

namespace logvane {
namespace {

constexpr int kMessageRow = 13;
// Two minutes between posts, and never less: the minute ticks may come a little early.
constexpr std::int64_t kPostEveryMs = 120'000 - 5'000;

// Pads or cuts to exactly `width`, so a shorter text wipes the tail of a longer one drawn before
// it in the cell.
std::string withWidth(std::string text, int width) {
    text.resize(static_cast<std::size_t>(width), ' ');
    return text;
}

}  // namespace

ScorePosterPart::ScorePosterPart(ConsoleServices& console, const ScorePostOptions& options,
                                 const QsoLog& log, const ContestState& state,
                                 int utcOffsetHundreds, std::string version)
    : console_(console),
      options_(options),
      log_(log),
      state_(state),
      utcOffsetHundreds_(utcOffsetHundreds),
      version_(std::move(version)) {}

void ScorePosterPart::start(int row, int column, int width) {
    row_ = row;
    column_ = column;
    width_ = width;
    const std::string precedence = trim(state_.ownPrecedence);
    // The class is settled once, here; later documents reuse category_ even if the own precedence
    // in state_ changes.
    category_ = deriveCategory(precedence, trim(state_.ownCall), options_.category);
    // A school club's station on several computers is operated by several people.
    if (station_ && precedence == "S" && !options_.category.operator_)
        category_.operator_ = "MULTI-OP";
    live_ = true;
    if (!category_.error.empty()) {
        // A wrong class on a public scoreboard is worse than none.
        showCell(withWidth("score: not sent", width_), 12);
        say("Score not posted: [station] does not fit the own precedence " +
            trim(state_.ownPrecedence));
        // With live_ off, minute() and quit() return without posting, and the step source below is
        // never installed.
        live_ = false;
        return;
    }
    // The callback holds `this`, so this part must stay in place for as long as the console runs
    // steps.
    console_.addStepSource([this] { takeResult(); });
    if (options_.poster->wakeDescriptor() >= 0)
        console_.watchWakeDescriptor(options_.poster->wakeDescriptor());
    post();
}

void ScorePosterPart::minute() {
    // With ticks at 60 s and 119.9 s after a post, the first is too early and the second passes
    // the 115 s limit; a limit of exactly 120 s would put that post off to the third tick.
    if (live_ && console_.monotonicMs() - lastPostMs_ >= kPostEveryMs) post();
}

void ScorePosterPart::quit() {
    if (!live_) return;
    // Cleared before the wait, so that a step run from now on draws no result over the closing
    // screens. post() itself does not look at live_, so the last document still goes out.
    live_ = false;
    post();
    console_.present();  // the saving message stays in sight while the post is waited for
    options_.poster->finish(kScorePostTimeoutMs);
}

ScoreDocument ScorePosterPart::document() {
    ScoreDocument d;
    // Any mode other than "SSB" is posted as CW.
    const bool cw = options_.mode != "SSB";
    d.contest = cw ? "ARRL-SS-CW" : "ARRL-SS-SSB";
    d.mode = cw ? "CW" : "SSB";
    d.call = trim(state_.ownCall);
    d.operators = category_.operators.empty() ? d.call : category_.operators;
    d.ops = category_.operator_;
    d.power = category_.power;
    d.assisted = category_.assisted;
    d.club = options_.club;
    d.software = "Logvane";
    d.version = version_;
    d.section = trim(state_.ownSection);
    if (station_) {
        // Contacts, multipliers and score are all taken from the same source, the tally here or
        // this node's log and state below, so the document's figures belong together.
        d.bandContacts = validContactsByBand(*station_);
        d.multipliers = station_->multiplierCount();
        d.score = std::llround(station_->score());
    } else {
        d.bandContacts = validContactsByBand(log_);
        d.multipliers = state_.multiplierCount;
        d.score = std::llround(state_.score);
    }
    d.timestamp = utcNow();
    return d;
}

std::string ScorePosterPart::cellText(const ScorePostResult& result, const std::string& hhmm,
                                      int width) {
    // Each fixed text fits its width: "score: no answer" fills all 16 cells and "score failed" all
    // 12. A good result at 2107 reads "score sent 2107" or, when narrow, "score 2107".
    const bool narrow = width < 16;
    std::string text;
    switch (result.outcome) {
        case ScorePostOutcome::none:
            break;
        case ScorePostOutcome::sent:
            text = (narrow ? "score " : "score sent ") + hhmm;
            break;
        case ScorePostOutcome::noAnswer:
            text = narrow ? "score failed" : "score: no answer";
            break;
        case ScorePostOutcome::refused:
            text = narrow ? "score failed" : "score: refused";
            break;
        case ScorePostOutcome::rejected:
            text = narrow ? "score failed" : "score: HTTP " + std::to_string(result.status);
            break;
        case ScorePostOutcome::failed:
            text = narrow ? "score failed" : "score: not sent";
            break;
    }
    return withWidth(text, width);
}

void ScorePosterPart::post() {
    // The interval runs from the handing over, not from the result, so a failed post is not
    // repeated before the next one is due.
    lastPostMs_ = console_.monotonicMs();
    options_.poster->post(formatScoreDocument(document()));
}

void ScorePosterPart::takeResult() {
    if (!live_) return;
    // A failure held back during the quit question is said at the first step with the timer on
    // again, even if no new result has come.
    if (!pendingSay_.empty() && console_.events().enabled(Event::Timer)) {
        say(pendingSay_);
        pendingSay_.clear();
    }
    const ScorePostResult result = options_.poster->latest();
    // The count is compared, not the outcome, so a second failure of the same kind still counts as
    // news and redraws the cell.
    if (result.posted == seen_) return;
    seen_ = result.posted;
    const std::string now = utcNow();
    // Cuts hours and minutes out of the fixed layout: "2000-11-18 21:07:33" gives "2107".
    const std::string hhmm = now.substr(11, 2) + now.substr(14, 2);
    if (result.outcome == ScorePostOutcome::sent) {
        showCell(cellText(result, hhmm, width_), 10);
        // A good post ends the run of failures: the next failure is said again, and one still held
        // back is dropped as out of date.
        failureSaid_ = false;
        pendingSay_.clear();
        // The failure said before is over: it leaves the message row, unless written over.
        if (!said_.empty() && console_.screen().text(kMessageRow, saidColumn_,
                                                     static_cast<int>(said_.size())) == said_) {
            CursorGuard guard(console_);
            writeBlanks(console_, kMessageRow, saidColumn_, static_cast<int>(said_.size()));
        }
        said_.clear();
        return;
    }
    showCell(cellText(result, hhmm, width_), 12);
    // Later failures in the same run change just the cell, even when their cause differs from the
    // one said.
    if (failureSaid_) return;
    failureSaid_ = true;
    std::string text;
    switch (result.outcome) {
        case ScorePostOutcome::noAnswer:
            text = "Score not posted: the scoreboard did not answer within 10 s";
            break;
        case ScorePostOutcome::refused:
            text = "Score not posted: the scoreboard cannot be reached";
            break;
        case ScorePostOutcome::rejected:
            text = "Score not posted: the scoreboard answered HTTP " +
                   std::to_string(result.status) +
                   (result.status == 401 || result.status == 403 ? " (user and password?)" : "");
            break;
        default:
            text = "Score not posted: " + (result.what.empty() ? "a fault" : result.what);
    }
    // The quit question has the message row while the timer is off: said after it.
    if (console_.events().enabled(Event::Timer))
        say(text);
    else
        pendingSay_ = text;
}

void ScorePosterPart::showCell(const std::string& text, int colour) {
    DrawGuard guard(console_);
    console_.setColor(colour, 0);
    console_.locate(row_, column_);
    console_.write(text);
}

// said_ and saidColumn_ must match what is written on the row, cut included, because takeResult()
// compares them with the screen before it blanks the message.
void ScorePosterPart::say(const std::string& text) {
    // Left on the message row, as network news is: a failure never waits for a key.
    said_ = text.substr(0, 76);
    saidColumn_ = flashColumn(static_cast<int>(said_.size()));
    DrawGuard guard(console_);
    writeBlanks(console_, kMessageRow, 1, 80);
    console_.setColor(12, 0);
    console_.locate(kMessageRow, saidColumn_);
    console_.write(said_);
    console_.playTones("L64DB");
}

std::string ScorePosterPart::utcNow() {
    // The offset is added to local time: 500 gives 300 minutes, so 19:30 local becomes 00:30 UTC
    // the next day. Hundredths allow part hours, as 550 gives 330 minutes.
    const long long offsetMinutes = std::llround(utcOffsetHundreds_ / 100.0 * 60.0);
    const LocalDateTime utc = fromEpochMs(toEpochMs(console_.localNow()) + offsetMinutes * 60000);
    char text[32];
    // The remainders bound the digits of each field; takeResult() cuts the time out by position
    // and relies on this layout.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", utc.year % 10000,
                  utc.month % 100, utc.day % 100, utc.hour % 100, utc.minute % 100,
                  utc.second % 100);
    return text;
}

}  // namespace logvane
