/*
 * Keeps one tally of this node's own log and the other nodes' records, and draws the station's
 * counts, section grid and last-five window from it. start() fills the tally and makes the first
 * drawing; later puts and removals return a TallyChange, which changed() turns into a redraw.
 * Without a LiveLine, changed() only marks the screen stale, and the next LiveLine draws what was
 * held back. committed() bypasses that path and draws its grid change at once.
 */
#include "session/station_view.h"

#include "screen/last_five.h"
#include "screen/section_grid.h"
#include "screen/status_panel.h"

namespace logvane {

StationView::StationView(ConsoleServices& console, FiguresView& figures, const std::string& ownNode,
                         const SectionTable& sections)
    : console_(console), figures_(figures), tally_(ownNode, sections) {}

void StationView::start(const QsoLog& own, const std::vector<NetworkRecord>& others) {
    tally_.reserve(own.size() + others.size());
    tally_.startWith(own, ownSerial_);
    for (const NetworkRecord& r : others) tally_.put(r.node, r.number, r.record, r.serial);
    started_ = true;
    figures_.useStation(tally_);
    DrawGuard guard(console_);
    drawStationHeading(console_);
    drawCounts();
    drawGrid();
    figures_.showLastFiveLines();
}

void StationView::committed(const QsoLog& own) {
    // Contacts are numbered from 1, so own.size() below is the newest one's number; an empty log
    // has none.
    if (own.empty()) return;
    // The commit redraws the counts and the window itself; the grid's cell is drawn here.
    const TallyChange change =
        tally_.put(tally_.nodeName(0), own.size(), own.at(own.size()), ownSerial(own.size()));
    if (change.recounted) {
        drawGrid();
    } else if (change.newSection != 0) {
        showSectionWorked(console_, tally_.sections(), change.newSection);
    }
}

void StationView::ownChanged(const QsoLog& own, std::size_t number, bool deleted) {
    const std::string& node = tally_.nodeName(0);
    if (!deleted) {
        changed(tally_.put(node, number, own.at(number), ownSerial(number)));
        return;
    }
    // With contact 5 of 5 deleted and the log at 4, contact 4 is within the bound below and is put
    // again; deleting contact 1 leaves none before it.
    changed(tally_.remove(node, number));
    // A deletion may move the end-of-run mark to the contact before.
    if (number >= 2 && number - 1 <= own.size())
        changed(tally_.put(node, number - 1, own.at(number - 1), ownSerial(number - 1)));
}

void StationView::took(const NetworkRecord& record) {
    changed(tally_.put(record.node, record.number, record.record, record.serial));
}

void StationView::removed(std::string_view node, std::size_t number) {
    changed(tally_.remove(node, number));
}

ContestState StationView::shown(const ContestState& own) const {
    // Only the three totals become the station's; all else in the copy stays this node's own.
    ContestState state = own;
    state.validQsoCount = tally_.validQsoCount();
    state.multiplierCount = tally_.multiplierCount();
    state.score = tally_.score();
    return state;
}

void StationView::drawCounts() {
    DrawGuard guard(console_);
    const ContestState state = shown(ContestState{});
    showMultiplierCount(console_, state);
    showValidQsoCount(console_, state);
    showScore(console_, state);
}

void StationView::drawGrid() {
    DrawGuard guard(console_);
    drawSectionGrid(console_, tally_.sections());
}

void StationView::changed(const TallyChange& change) {
    if (!change.changed) return;
    // Before the main screen, and outside the received line, it waits for the next line.
    if (!started_ || !live_) {
        stale_ = true;
        // Accumulates, so a plain contact after a new section cannot cancel the grid redraw. The
        // section itself is not kept, hence drawStale() draws the whole grid.
        gridStale_ |= change.recounted || change.newSection != 0;
        return;
    }
    DrawGuard guard(console_);
    drawCounts();
    if (change.recounted)
        drawGrid();
    else if (change.newSection != 0)
        showSectionWorked(console_, tally_.sections(), change.newSection);
    figures_.showLastFiveLines();
    figures_.show();
}

void StationView::drawStale() {
    if (!stale_) return;
    DrawGuard guard(console_);
    drawCounts();
    if (gridStale_) drawGrid();
    figures_.showLastFiveLines();
    figures_.show();
    stale_ = gridStale_ = false;
}

StationView::LiveLine::LiveLine(StationView* view) : view_(view) {
    if (!view_) return;
    view_->live_ = true;
    view_->drawStale();
}

StationView::LiveLine::~LiveLine() {
    // live_ is a flag, not a count, so LiveLines on one view must not overlap.
    if (view_) view_->live_ = false;
}

}  // namespace logvane
