#pragma once
// The score as the online scoreboards take it: the distributor's <dynamicresults> document,
// posted while the contest runs.

#include <array>
#include <string>

#include "contest/log_model.h"
#include "contest/station_tally.h"

namespace logvane {

struct ScoreDocument {
    std::string contest;  // the Cabrillo contest name: ARRL-SS-CW or ARRL-SS-SSB
    std::string call, operators, club, software, version, section;
    // The class as the Cabrillo header has it.
    std::string ops = "SINGLE-OP", mode = "CW", power = "HIGH", bands = "ALL", transmitter = "ONE",
                assisted = "NON-ASSISTED";
    std::array<long long, 6> bandContacts{};  // valid contacts on each band of kBandTable
    long long multipliers = 0, score = 0;
    std::string timestamp;  // UTC, "yyyy-mm-dd hh:mm:ss"
};

// The contacts that count (each call once, its first contact) on each band of kBandTable. The
// band is the latest band mark's; contacts before the first mark are on that mark's band, and
// a log without marks is on 3.5 MHz, as the running figures and the export read it.
std::array<long long, 6> validContactsByBand(const QsoLog& log);
// The same over a station: each call once, whichever node logged it; a node's contacts before
// its first band mark are on the band of that mark, or on 3.5 MHz while it has none.
std::array<long long, 6> validContactsByBand(const StationTally& tally);

// The XML text of the document; every text is escaped.
std::string formatScoreDocument(const ScoreDocument& document);

}  // namespace logvane
