/*
 * Looks up the callsign parsed from the typed line, in the station's tally when one is set and
 * otherwise in the node's own log, and writes the first matching contact on row 15. The position
 * drawn is kept in shown_, with 0 for none, so show() redraws only when the match changes and
 * clear() writes only when there is a contact to blank.
 */
#include "session/worked_before.h"

#include "console/messages.h"
#include "contest/exchange_parser.h"

namespace logvane {
namespace {

constexpr int kRow = 15;

// The band in force at record `index`: the latest band mark at or before it.
std::string bandNameAt(const QsoLog& log, std::size_t index) {
    // Walks back to the nearest mark that starts with an asterisk and reads the rest as MHz.
    // Records count from 1, so index 0, or no mark on the way, gives an empty name.
    for (std::size_t i = index; i >= 1; --i) {
        const std::string_view mark = log.at(i).bandMark();
        if (!mark.starts_with('*')) continue;
        return std::string(bandNameOfMhz(trimView(mark.substr(1))));
    }
    return "";
}

}  // namespace

WorkedBefore::WorkedBefore(ConsoleServices& console, const QsoLog& log, const ContestRules& rules)
    : console_(console), log_(log), rules_(rules) {}

void WorkedBefore::show(const std::string& typed) {
    const ReceivedExchange parsed = parseExchange(typed, rules_);
    std::size_t index = 0;
    if (parsed.callsign != notFoundMarker)
        index = station_ ? station_->firstWithCall(parsed.callsign)
                         : log_.firstWithCall(parsed.callsign);
    if (index == shown_) return;
    CursorGuard guard(console_);
    writeBlanks(console_, kRow, 1, 80);
    shown_ = index;
    if (index == 0) return;
    std::size_t serial = index;
    std::string by;
    std::string band;
    const QsoRecord* found = nullptr;
    if (station_) {
        const StationContact contact = station_->at(index);
        found = contact.record;
        serial = contact.serial;
        if (contact.node != 0) by = "by " + station_->nodeName(contact.node) + " ";
        if (contact.band >= 0) band = kBandTable[contact.band].name;
    } else {
        found = &log_.at(index);
        band = bandNameAt(log_, index);
    }
    const QsoRecord& record = *found;
    std::string text = "Worked before " + by + "as " +
                       formatSerial(static_cast<long long>(serial)) + ": " +
                       receivedLineOf(record) + "  ";
    if (!band.empty()) text += band + " ";
    text += trimView(record.utcTime());
    console_.locate(kRow, 2);
    console_.setColor(12, 0);
    // From column 2, 78 characters end at column 79, so a long text is cut short of the row's last
    // column.
    console_.write(std::string_view(text).substr(0, 78));
    console_.setColor(7, 0);
}

void WorkedBefore::clear() {
    if (shown_ == 0) return;
    shown_ = 0;
    writeBlanks(console_, kRow, 1, 80);
}

}  // namespace logvane
