#pragma once
// The score as the online scoreboards take it: the distributor's <dynamicresults> document,
// posted while the contest runs.

#include <array>
#include <string>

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

// The XML text of the document; every text is escaped.
std::string formatScoreDocument(const ScoreDocument& document);

}  // namespace logvane
