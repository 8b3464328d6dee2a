// The running figures on screen: below the main screen on a tall terminal, and in the last-five
// window on request (Tab at an empty received line).
#include "console/messages.h"
#include "screen/box.h"
#include "screen/figures_area.h"
#include "screen/last_five.h"
#include "session/session.h"

namespace logvane {

void Session::startFigures() {
    // The one look at the whole log; from here on each commit adds its contact.
    for (const QsoRecord& record : log_.records()) figures_.add(record);
    figures_.startSession();
    mainScreenUp_ = true;
    showFigures();
}

void Session::recountFigures() {
    // A correction changes what the log says; counting it again is the only way the figures
    // cannot drift from the records.
    figures_ = ContestFigures{};
    for (const QsoRecord& record : log_.records()) figures_.add(record);
    // Nothing logged since this start: the time since the last contact is off, as at a resume.
    if (state_.onMarkPending) figures_.startSession();
    showFigures();
}

void Session::showFigures() {
    if (!mainScreenUp_) return;
    figuresRows_ = console_.screenRows();
    const bool area = figuresAreaFits(console_);
    if (!area && !figuresInWindow_) return;
    const std::optional<int> minute = stampMinute(clock_->utcStamp(console_));
    const FiguresNow now = figures_.at(minute.value_or(0));
    const int band = findBandOfMhz(state_.activeBand);
    DrawGuard guard(console_);
    if (area) drawFiguresArea(console_, now, band);
    if (figuresInWindow_) drawFiguresWindow(console_, now, band);
}

void Session::showLastFiveAgain() {
    if (!figuresInWindow_) return;
    figuresInWindow_ = false;
    redrawLastFive();
}

void Session::redrawLastFive() {
    // The box blanks the window whole, so no line of what it showed before is left standing.
    DrawGuard guard(console_);
    console_.setColor(13, 0);
    drawLastFiveBox(console_);
    showLastFive(console_, log_, state_.nextSerial);
}

bool Session::figuresKey(Key key, const std::string& typed) {
    // Below the main screen the figures are always in sight; Tab switches only the window.
    if (key.code == keycode::Tab && typed.empty() && !figuresAreaFits(console_)) {
        if (figuresInWindow_) {
            showLastFiveAgain();
        } else {
            figuresInWindow_ = true;
            showFigures();
        }
        return true;
    }
    showLastFiveAgain();
    return false;
}

}  // namespace logvane
