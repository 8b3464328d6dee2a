#include "session/figures_view.h"

#include "console/messages.h"
#include "contest/contest_period.h"
#include "screen/box.h"
#include "screen/figures_area.h"
#include "screen/last_five.h"

namespace logvane {

FiguresView::FiguresView(ConsoleServices& console, const QsoLog& log, const ContestState& state,
                         std::function<std::string()> utcStamp)
    : console_(console), log_(log), state_(state), utcStamp_(std::move(utcStamp)) {
    console_.addStepSource([this] {
        if (mainScreenUp_ && console_.screenRows() != figuresRows_) show();
    });
}

void FiguresView::start() {
    // The one look at the whole log; from here on each commit adds its contact.
    for (const QsoRecord& record : log_.records()) figures_.add(record);
    figures_.startSession();
    mainScreenUp_ = true;
    show();
}

void FiguresView::recount() {
    // A correction changes what the log says; counting it again is the only way the figures
    // cannot drift from the records.
    figures_ = ContestFigures{};
    for (const QsoRecord& record : log_.records()) figures_.add(record);
    // Nothing logged since this start: the time since the last contact is off, as at a resume.
    if (state_.onMarkPending) figures_.startSession();
    show();
}

void FiguresView::show() {
    if (!mainScreenUp_) return;
    figuresRows_ = console_.screenRows();
    const bool area = figuresAreaFits(console_);
    if (!area && !figuresInWindow_) return;
    const std::optional<int> minute = stampMinute(utcStamp_());
    const FiguresNow now = station_ ? station_->figuresAt(figures_, minute.value_or(0))
                                    : figures_.at(minute.value_or(0));
    const int band = findBandOfMhz(state_.activeBand);
    DrawGuard guard(console_);
    if (area) drawFiguresArea(console_, now, band);
    if (figuresInWindow_) drawFiguresWindow(console_, now, band);
}

void FiguresView::showLastFiveAgain() {
    if (!figuresInWindow_) return;
    figuresInWindow_ = false;
    redrawLastFive();
}

void FiguresView::redrawLastFive() {
    // The box blanks the window whole, so no line of what it showed before is left standing.
    DrawGuard guard(console_);
    console_.setColor(13, 0);
    drawLastFiveBox(console_);
    if (station_)
        showStationLastFive(console_, *station_);
    else
        showLastFive(console_, log_, state_.nextSerial);
}

void FiguresView::showLastFiveLines() {
    if (figuresInWindow_) return;
    DrawGuard guard(console_);
    if (station_)
        showStationLastFive(console_, *station_);
    else
        showLastFive(console_, log_, state_.nextSerial);
}

void FiguresView::addEntryKeys(LineKeys& keys) {
    keys.add([this](Key key, const std::string& typed) {
        return takeKey(key, typed) ? KeyAnswer::Taken : KeyAnswer::Refuse;
    });
}

bool FiguresView::takeKey(Key key, const std::string& typed) {
    // Below the main screen the figures are always in sight; Tab switches only the window.
    if (key.code == keycode::Tab && typed.empty() && !figuresAreaFits(console_)) {
        if (figuresInWindow_) {
            showLastFiveAgain();
        } else {
            figuresInWindow_ = true;
            show();
        }
        return true;
    }
    showLastFiveAgain();
    return false;
}

}  // namespace logvane
