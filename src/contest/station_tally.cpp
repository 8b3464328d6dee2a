/*
 * Merges the contacts of several nodes into one log in arrival order and keeps the station's
 * counts in step with it. log_ and places_ run in parallel, entry for entry, and each node's
 * positions lead from its own numbers back into them. A new contact goes through put to append,
 * which updates everything; a replaced or removed one is handled by copying all contacts with held
 * and replaying them through append in rebuild. Node 0 is this node, and its figures are not kept
 * here but passed to figuresAt.
 */
#include "contest/station_tally.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace logvane {
namespace {

// Held in 32 bits: a larger serial than any contest reaches stays large, never wraps to a small
// one.
std::uint32_t heldSerial(std::uint64_t serial) {
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(serial, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

StationTally::StationTally(std::string ownNode, SectionTable sections)
    : blankSections_(std::move(sections)) {
    // The cleared table is kept as a master copy, from which rebuild starts each recount.
    blankSections_.markAllNeeded();
    sections_ = blankSections_;
    // Node 0 must exist from the start: startWith and figuresAt rely on index 0 being this node.
    nodes_.push_back(Node{std::move(ownNode), {}, -1, {}, 0});
}

void StationTally::reserve(std::size_t count) {
    log_.reserve(count);
    places_.reserve(count);
}

void StationTally::startWith(const QsoLog& own,
                             const std::function<std::uint64_t(std::size_t)>& serialOf) {
    // The shortcut below makes positions equal to numbers, which holds only in an empty tally.
    // Otherwise each record takes the normal way through put.
    if (log_.size() != 0 || own.empty()) {
        for (std::size_t number = 1; number <= own.size(); ++number)
            put(nodes_[0].name, number, own.at(number), serialOf ? serialOf(number) : 0);
        return;
    }
    log_ = own;  // the records and their call index, as they stand
    Node& node = nodes_[0];
    node.positions.resize(own.size());
    places_.reserve(own.size());
    for (std::size_t number = 1; number <= own.size(); ++number) {
        const QsoRecord& record = own.at(number);
        // A mark holds until the next one: records without a mark take over the band last named in
        // their node's log.
        if (const int named = bandOfMark(record.bandMark()); named >= 0) node.band = named;
        node.positions[number - 1] = static_cast<std::uint32_t>(number);
        places_.push_back(Place{0, static_cast<std::uint32_t>(number),
                                heldSerial(serialOf ? serialOf(number) : 0),
                                static_cast<std::int8_t>(node.band)});
        // Only the first contact with a call counts; a duplicate adds no section either, even if
        // it names a new one.
        if (own.firstWithCall(record.callsign()) != number) continue;
        ++validQsoCount_;
        const std::size_t row = sections_.findSection(record.section());
        if (row != 0 && sections_.markWorked(row)) ++multiplierCount_;
    }
}

std::size_t StationTally::nodeIndex(std::string_view name) {
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].name == name) return i;
    // Nodes are added at the end and not removed, so an index held in a Place stays valid.
    nodes_.push_back(Node{std::string(name), {}, -1, {}, 0});
    return nodes_.size() - 1;
}

std::uint32_t StationTally::positionOf(std::size_t node, std::size_t number) const {
    const std::vector<std::uint32_t>& positions = nodes_[node].positions;
    // 0 covers both a number beyond the list and a gap inside it.
    return number >= 1 && number <= positions.size() ? positions[number - 1] : 0;
}

StationContact StationTally::at(std::size_t position) const {
    // Positions start at 1. Position 0 wraps to a huge index, and vector's at throws for it.
    const Place& place = places_.at(position - 1);
    StationContact contact;
    // Points at the record inside log_, which rebuild replaces, so the result must not be kept
    // across a put or remove.
    contact.record = &log_.at(position);
    contact.node = place.node;
    contact.number = place.number;
    contact.serial = place.serial != 0 ? place.serial : place.number;
    contact.band = place.band;
    contact.duplicate = log_.firstWithCall(contact.record->callsign()) != position;
    return contact;
}

TallyChange StationTally::put(std::string_view node, std::size_t number, const QsoRecord& record,
                              std::uint64_t serial) {
    // Tested before nodeIndex, so a refused number does not create a node.
    if (number == 0) return {};
    const std::size_t index = nodeIndex(node);
    const std::uint32_t position = positionOf(index, number);
    if (position == 0) return append(index, number, record, heldSerial(serial));
    Place& place = places_[position - 1];
    // The same record sent again costs no recount; at most its serial is updated.
    if (log_.at(position) == record) {
        if (place.serial == heldSerial(serial)) return {};
        place.serial = heldSerial(serial);
        return {true, 0, false};
    }
    // Must come before held(), which copies the places along with their serials.
    place.serial = heldSerial(serial);
    std::vector<std::pair<Place, QsoRecord>> records = held();
    records[position - 1].second = record;
    // A new call or section can change which contacts count, even later ones: if the first of two
    // contacts with a call is corrected to another call, the second is no longer a duplicate.
    rebuild(std::move(records));
    return {true, 0, true};
}

TallyChange StationTally::remove(std::string_view node, std::size_t number) {
    std::uint32_t position = 0;
    // Searches by hand because nodeIndex would add a node for an unknown name.
    for (std::size_t index = 0; index < nodes_.size(); ++index)
        if (nodes_[index].name == node) position = positionOf(index, number);
    if (position == 0) return {};
    std::vector<std::pair<Place, QsoRecord>> records = held();
    // Later contacts move down one position but keep their numbers, so the node's list has a gap
    // at the removed number.
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(position - 1));
    rebuild(std::move(records));
    return {true, 0, true};
}

TallyChange StationTally::append(std::size_t node, std::size_t number, const QsoRecord& record,
                                 std::uint32_t serial) {
    Node& n = nodes_[node];
    if (const int named = bandOfMark(record.bandMark()); named >= 0) n.band = named;
    // Numbers may arrive out of order: if 5 comes first, slots 1 to 4 hold 0 until their records
    // arrive.
    if (n.positions.size() < number) n.positions.resize(number, 0);
    const bool firstOfCall = log_.append(record);
    n.positions[number - 1] = static_cast<std::uint32_t>(log_.size());
    places_.push_back(Place{static_cast<std::uint32_t>(node), static_cast<std::uint32_t>(number),
                            serial, static_cast<std::int8_t>(n.band)});
    // The figures place each contact after the one above it in its own node's log.
    if (node != 0) {
        // With 5 already fed, a 6 is simply added. A late 3 makes the figures start afresh and
        // take 3 before 5.
        if (number > n.fed) {
            n.figures.add(record);
            n.fed = number;
        } else {
            // Behind a later one of its node: that node's contacts placed again in number order.
            n.figures = ContestFigures{};
            for (std::size_t k = 1; k <= n.positions.size(); ++k)
                if (n.positions[k - 1] != 0) n.figures.add(log_.at(n.positions[k - 1]));
            n.fed = n.positions.size();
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
    // Clearing log_ and places_ is possible because the records came in as copies.
    log_ = QsoLog{};
    log_.reserve(records.size());
    places_.clear();
    places_.reserve(records.size());
    validQsoCount_ = 0;
    multiplierCount_ = 0;
    // Names and order of the nodes stay, since the copied places refer to them by index.
    for (Node& node : nodes_) {
        node.positions.clear();
        node.band = -1;
        node.figures = ContestFigures{};
        node.fed = 0;
    }
    // The band in the copied place is not passed on: append derives it again from the marks, which
    // an edit may have changed.
    for (const auto& [place, record] : records)
        append(place.node, place.number, record, place.serial);
}

FiguresNow StationTally::figuresAt(const ContestFigures& own, int minuteOfDay) const {
    FiguresNow figures = own.at(minuteOfDay);
    // "Now" placed after the station's latest contact, as each log places its own.
    const ContestFigures* latest = own.contacts() > 0 ? &own : nullptr;
    bool others = false;
    for (std::size_t node = 1; node < nodes_.size(); ++node) {
        const ContestFigures& theirs = nodes_[node].figures;
        if (theirs.contacts() == 0) continue;
        others = true;
        const FiguresNow now = theirs.at(minuteOfDay);
        figures.rate10 += now.rate10;
        figures.rate60 += now.rate60;
        for (std::size_t band = 0; band < figures.bands.size(); ++band)
            figures.bands[band] += now.bands[band];
        // The strict comparison lets this node keep its place on a tie, which the off test below
        // depends on.
        if (!latest || theirs.lastContact() > latest->lastContact()) latest = &theirs;
    }
    // Without contacts from other nodes, this node's own figures are already the station's.
    if (!others) return figures;
    const long long now = latest->placeNow(minuteOfDay);
    std::vector<std::pair<long long, long long>> runs = own.runsAt(now);
    for (std::size_t node = 1; node < nodes_.size(); ++node) {
        // Another node's runs are taken only up to its last contact, while this node's go up to
        // now.
        const std::vector<std::pair<long long, long long>> theirs =
            nodes_[node].figures.runsAt(nodes_[node].figures.lastContact());
        runs.insert(runs.end(), theirs.begin(), theirs.end());
    }
    // The runs are handed over together instead of adding up minutes per node, as two nodes on the
    // air at once would otherwise count twice.
    const StationTime time = stationOperatingTime(std::move(runs));
    figures.onMinutes = time.minutes;
    figures.leftMinutes = std::max(0LL, kOperatingLimitMinutes - time.minutes);
    // This node is off only while no other node has logged since its last contact.
    figures.off = figures.off && latest == &own;
    figures.offMinutes = figures.off ? now - own.lastContact() : 0;
    // A limit already reached keeps its moment. Otherwise, with 100 minutes left, it falls at now
    // + 100, or is -1 while this node is off, as the time is not running.
    if (time.limitReachedAt >= 0)
        figures.limitAt = time.limitReachedAt;
    else
        figures.limitAt = figures.off ? -1 : now + kOperatingLimitMinutes - time.minutes;
    return figures;
}

}  // namespace logvane
