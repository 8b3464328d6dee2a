#include "contest/station_tally.h"

#include <gtest/gtest.h>

namespace logvane {
namespace {

QsoRecord contact(const std::string& call, const std::string& section,
                  const std::string& band = "") {
    QsoRecord r;
    r.setBandMark(band);
    r.setUtcTime("2130");
    r.setCallsign(call);
    r.setSection(section);
    return r;
}

SectionTable sections() {
    SectionTable table;
    table.load();
    table.markWorked(1);  // the tally counts from nothing, whatever the table held
    return table;
}

struct Counts {
    long long valid, multipliers;
    std::vector<std::string> calls;  // in the tally's order
    friend bool operator==(const Counts&, const Counts&) = default;
};

Counts counts(const StationTally& tally) {
    Counts c{tally.validQsoCount(), tally.multiplierCount(), {}};
    for (std::size_t i = 1; i <= tally.size(); ++i) {
        const StationContact contact = tally.at(i);
        c.calls.push_back(tally.nodeName(contact.node) + "-" + std::to_string(contact.number) +
                          ":" + trim(contact.record->callsign()) + (contact.duplicate ? "*" : ""));
    }
    return c;
}

TEST(StationTally, CountsEveryNodeOnceAndRecountsAfterEditsAndDeletions) {
    StationTally tally("RUN", sections());
    EXPECT_EQ(tally.sections().at(1).worked, 0);
    TallyChange change = tally.put("RUN", 1, contact("K1ABC", "CT"));
    EXPECT_EQ(change.newSection, 1u);
    tally.put("MULT", 1, contact("W1AW", "EMA"));
    change = tally.put("MULT", 2, contact("K1ABC", "ME"));  // a station duplicate
    EXPECT_TRUE(change.changed);
    EXPECT_EQ(change.newSection, 0u);
    EXPECT_EQ(counts(tally), (Counts{2, 2, {"RUN-1:K1ABC", "MULT-1:W1AW", "MULT-2:K1ABC*"}}));
    EXPECT_DOUBLE_EQ(tally.score(), 8.0);
    EXPECT_FALSE(tally.put("MULT", 1, contact("W1AW", "EMA")).changed);  // a repeat

    // An edit there: the record keeps its place, everything is counted again.
    change = tally.put("MULT", 1, contact("W1AX", "ME"));
    EXPECT_TRUE(change.recounted);
    EXPECT_EQ(counts(tally), (Counts{2, 2, {"RUN-1:K1ABC", "MULT-1:W1AX", "MULT-2:K1ABC*"}}));
    EXPECT_EQ(tally.sections().at(2).worked, 0);  // EMA needed again
    EXPECT_NE(tally.sections().at(3).worked, 0);  // ME worked

    // This node deletes its contact: the other node's K1ABC counts now, in ME.
    EXPECT_TRUE(tally.remove("RUN", 1).recounted);
    EXPECT_EQ(counts(tally), (Counts{2, 1, {"MULT-1:W1AX", "MULT-2:K1ABC"}}));
    EXPECT_EQ(tally.firstWithCall("K1ABC "), 2u);

    // A deletion there; an unknown record changes nothing.
    EXPECT_FALSE(tally.remove("MULT", 9).changed);
    EXPECT_FALSE(tally.remove("NONE", 1).changed);
    EXPECT_TRUE(tally.remove("MULT", 1).changed);
    EXPECT_EQ(counts(tally), (Counts{1, 1, {"MULT-2:K1ABC"}}));
    EXPECT_EQ(tally.firstWithCall("W1AX"), 0u);
}

TEST(StationTally, TheOtherNodesFiguresPlaceEachNodesContactsByItsOwnBandMarks) {
    StationTally tally("RUN", sections());
    tally.put("RUN", 1, contact("K1ABC", "CT", "*14"));  // this node's are not in them
    tally.put("MULT", 1, contact("W1AW", "CT", "*7"));
    tally.put("S2", 1, contact("K2XX", "CT", "*21"));
    tally.put("MULT", 3, contact("N3ZZ", "CT"));  // ahead of its number 2
    tally.put("MULT", 2, contact("N3YY", "CT", "*28"));
    EXPECT_EQ(tally.at(2).band, 2);
    EXPECT_EQ(tally.at(4).band, 2);  // MULT's band when it came
    const FiguresNow now = tally.othersAt(21 * 60 + 35);
    EXPECT_EQ(now.bands, (std::array<long long, 6>{0, 0, 1, 0, 1, 2}));
    EXPECT_EQ(now.rate60, 4);
    EXPECT_EQ(now.rate10, 24);
}

}  // namespace
}  // namespace logvane
