#pragma once
// The station's contacts as one log: this node's and every other node's, each known by its
// node and its number in that node's log, in the order they reached this node. The counts,
// the section grid, the last contacts and the earlier contact with a call are all read from
// here, so what the screen shows of the station comes from one place. A contact added costs a
// few lookups; a contact replaced or removed counts the station again, as a correction of the
// own log does.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "contest/contest_figures.h"
#include "contest/log_model.h"

namespace logvane {

struct StationContact {
    const QsoRecord* record = nullptr;
    std::size_t node = 0;      // its node's index (nodeName)
    std::size_t number = 0;    // its number in its node's log
    std::uint64_t serial = 0;  // the serial its node sent: its number unless told otherwise
    int band = -1;             // kBandTable index of the band in force at it; -1 before any mark
    bool duplicate = false;    // an earlier contact of the station has its call
};

// What one change did to the counts.
struct TallyChange {
    bool changed = false;        // the station's contacts are not what they were
    std::size_t newSection = 0;  // a section worked for the first time (its table row), or 0
    bool recounted = false;      // everything was counted again: redraw the grid whole
};

class StationTally {
  public:
    // `ownNode` is node 0; the counts are made against `sections`, its worked flags cleared.
    StationTally(std::string ownNode, SectionTable sections);

    // Record `number` (1, 2, ...) of `node`, sent `serial` (0: its number): added after the
    // rest, or put in place of the record that node had under that number (an edit made there).
    TallyChange put(std::string_view node, std::size_t number, const QsoRecord& record,
                    std::uint64_t serial = 0);
    // Record `number` of `node` is gone (a deletion made there); nothing when it is not known.
    TallyChange remove(std::string_view node, std::size_t number);

    // Room for `count` contacts in all, so a long log is taken without regrowing.
    void reserve(std::size_t count);
    // The own log's records as this node's first contacts, into a tally that holds none yet:
    // the same as putting each, at the cost of a copy and one lookup a contact. `serialOf` gives
    // the serial sent to each (0: its number).
    void startWith(const QsoLog& own,
                   const std::function<std::uint64_t(std::size_t)>& serialOf = {});

    std::size_t size() const { return log_.size(); }
    // Contact `position` (1..size()) in the order the station's contacts reached this node.
    StationContact at(std::size_t position) const;
    // Position of the station's first contact with the trimmed `callsign`, 0 when none.
    std::size_t firstWithCall(std::string_view callsign) const {
        return log_.firstWithCall(callsign);
    }
    const std::string& nodeName(std::size_t node) const { return nodes_.at(node).name; }

    long long validQsoCount() const { return validQsoCount_; }
    long long multiplierCount() const { return multiplierCount_; }
    double score() const {
        return static_cast<double>(validQsoCount_) * static_cast<double>(multiplierCount_) * 2.0;
    }
    // The table with the sections the station has worked.
    const SectionTable& sections() const { return sections_; }

    // The station's figures at the UTC minute of the day: `own` (this node's, kept by the
    // running program) with the other nodes' contacts, each node's placed in time by its own
    // log. The rate and the bands add up; the operating time is the station's, which operates
    // while any node does; off is this node's off time while no other node logged since.
    FiguresNow figuresAt(const ContestFigures& own, int minuteOfDay) const;

  private:
    struct Node {
        std::string name;
        std::vector<std::uint32_t> positions;  // by number - 1: its position, 0 when absent
        int band = -1;                         // of the latest band mark
        ContestFigures figures;
        std::size_t fed = 0;  // the highest number in its figures
    };
    struct Place {
        std::uint32_t node = 0, number = 0;
        std::uint32_t serial = 0;  // 0: its number
        std::int8_t band = -1;
    };
    std::size_t nodeIndex(std::string_view name);
    // Position (1..size()) of a node's record, 0 when not held.
    std::uint32_t positionOf(std::size_t node, std::size_t number) const;
    TallyChange append(std::size_t node, std::size_t number, const QsoRecord& record,
                       std::uint32_t serial);
    // Counts everything again from `records` (in arrival order), with their nodes and numbers.
    void rebuild(std::vector<std::pair<Place, QsoRecord>> records);
    std::vector<std::pair<Place, QsoRecord>> held() const;

    SectionTable blankSections_;
    SectionTable sections_;
    QsoLog log_;
    std::vector<Place> places_;
    std::vector<Node> nodes_;
    long long validQsoCount_ = 0, multiplierCount_ = 0;
};

}  // namespace logvane
