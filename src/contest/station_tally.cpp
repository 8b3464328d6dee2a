#include "contest/station_tally.h"

#include <utility>

namespace logvane {
namespace {

// The band a band mark ("*3.5") names, -1 for none.
int bandOfMark(std::string_view mark) {
    mark = trimView(mark);
    if (!mark.starts_with('*')) return -1;
    return findBandOfMhz(trimView(mark.substr(1)));
}

}  // namespace

StationTally::StationTally(std::string ownNode, SectionTable sections)
    : blankSections_(std::move(sections)) {
    blankSections_.markAllNeeded();
    sections_ = blankSections_;
    nodes_.push_back(Node{std::move(ownNode), {}, -1, {}, 0});
}

void StationTally::reserve(std::size_t count) {
    log_.reserve(count);
    places_.reserve(count);
}

std::size_t StationTally::nodeIndex(std::string_view name) {
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].name == name) return i;
    nodes_.push_back(Node{std::string(name), {}, -1, {}, 0});
    return nodes_.size() - 1;
}

std::uint32_t StationTally::positionOf(std::size_t node, std::size_t number) const {
    const std::vector<std::uint32_t>& positions = nodes_[node].positions;
    return number >= 1 && number <= positions.size() ? positions[number - 1] : 0;
}

StationContact StationTally::at(std::size_t position) const {
    const Place& place = places_.at(position - 1);
    StationContact contact;
    contact.record = &log_.at(position);
    contact.node = place.node;
    contact.number = place.number;
    contact.band = place.band;
    contact.duplicate = log_.firstWithCall(contact.record->callsign()) != position;
    return contact;
}

TallyChange StationTally::put(std::string_view node, std::size_t number, const QsoRecord& record) {
    if (number == 0) return {};
    const std::size_t index = nodeIndex(node);
    const std::uint32_t position = positionOf(index, number);
    if (position == 0) return append(index, number, record);
    if (log_.at(position) == record) return {};
    std::vector<std::pair<Place, QsoRecord>> records = held();
    records[position - 1].second = record;
    rebuild(std::move(records));
    return {true, 0, true};
}

TallyChange StationTally::remove(std::string_view node, std::size_t number) {
    const std::size_t index = nodeIndex(node);
    const std::uint32_t position = positionOf(index, number);
    if (position == 0) return {};
    std::vector<std::pair<Place, QsoRecord>> records = held();
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(position - 1));
    rebuild(std::move(records));
    return {true, 0, true};
}

TallyChange StationTally::append(std::size_t node, std::size_t number, const QsoRecord& record) {
    Node& n = nodes_[node];
    if (const int named = bandOfMark(record.bandMark()); named >= 0) n.band = named;
    if (n.positions.size() < number) n.positions.resize(number, 0);
    const bool firstOfCall = log_.append(record);
    n.positions[number - 1] = static_cast<std::uint32_t>(log_.size());
    places_.push_back(Place{static_cast<std::uint32_t>(node), static_cast<std::uint32_t>(number),
                            static_cast<std::int8_t>(n.band)});
    // The figures place each contact after the one above it in its own node's log.
    if (node != 0) {
        if (number == n.fed + 1 && number == n.positions.size()) {
            n.figures.add(record);
            n.fed = number;
        } else {
            // Out of its order: that node's contacts are placed again in number order.
            n.figures = ContestFigures{};
            bool whole = true;
            for (std::size_t k = 1; k <= n.positions.size(); ++k)
                if (n.positions[k - 1] != 0)
                    n.figures.add(log_.at(n.positions[k - 1]));
                else
                    whole = false;
            n.fed = whole ? n.positions.size() : 0;
        }
    }
    TallyChange change{true, 0, false};
    if (!firstOfCall) return change;
    ++validQsoCount_;
    const std::size_t row = sections_.findSection(record.section());
    if (row != 0 && sections_.markWorked(row)) {
        ++multiplierCount_;
        change.newSection = row;
    }
    return change;
}

auto StationTally::held() const -> std::vector<std::pair<Place, QsoRecord>> {
    std::vector<std::pair<Place, QsoRecord>> records;
    records.reserve(log_.size());
    for (std::size_t i = 0; i < places_.size(); ++i)
        records.push_back({places_[i], log_.at(i + 1)});
    return records;
}

void StationTally::rebuild(std::vector<std::pair<Place, QsoRecord>> records) {
    sections_ = blankSections_;
    log_ = QsoLog{};
    log_.reserve(records.size());
    places_.clear();
    places_.reserve(records.size());
    validQsoCount_ = 0;
    multiplierCount_ = 0;
    for (Node& node : nodes_) {
        node.positions.clear();
        node.band = -1;
        node.figures = ContestFigures{};
        node.fed = 0;
    }
    for (const auto& [place, record] : records) append(place.node, place.number, record);
}

FiguresNow StationTally::othersAt(int minuteOfDay) const {
    FiguresNow sum;
    for (std::size_t node = 1; node < nodes_.size(); ++node) {
        if (nodes_[node].figures.contacts() == 0) continue;
        const FiguresNow now = nodes_[node].figures.at(minuteOfDay);
        sum.rate10 += now.rate10;
        sum.rate60 += now.rate60;
        for (std::size_t band = 0; band < sum.bands.size(); ++band)
            sum.bands[band] += now.bands[band];
    }
    return sum;
}

}  // namespace logvane
