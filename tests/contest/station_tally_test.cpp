#include "contest/station_tally.h"

#include <gtest/gtest.h>

#include <tuple>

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

TEST(StationTally, StartingWithTheOwnLogCountsAsPuttingEachOfItsContacts) {
    QsoLog own;
    for (const auto& [call, section, band] : {std::tuple{"K1ABC", "CT", "*14"},
                                              {"W1AW", "EMA", ""},
                                              {"K1ABC", "ME", "*7"},
                                              {"N2BB", "ZZ", ""},
                                              {"W1AX", "EMA", ""}})
        own.append(contact(call, section, band));
    StationTally started("RUN", sections()), put("RUN", sections());
    started.startWith(own);
    for (std::size_t n = 1; n <= own.size(); ++n) put.put("RUN", n, own.at(n));
    EXPECT_EQ(counts(started), counts(put));
    EXPECT_EQ(counts(started).valid, 4);
    EXPECT_EQ(counts(started).multipliers, 2);
    for (std::size_t i = 1; i <= own.size(); ++i) EXPECT_EQ(started.at(i).band, put.at(i).band);
    EXPECT_EQ(started.at(4).band, 2);
    // Both go on alike: another node's contact, and an edit of the own log.
    for (StationTally* tally : {&started, &put}) {
        tally->put("MULT", 1, contact("N2BB", "ME"));
        tally->put("RUN", 1, contact("K1ABD", "CT"));
    }
    EXPECT_EQ(counts(started), counts(put));
    EXPECT_EQ(started.firstWithCall("K1ABC"), 3u);
}

QsoRecord at(const std::string& utc, const std::string& mark = "", const std::string& band = "") {
    QsoRecord r = contact("W" + utc, "CT", band);
    r.setUtcTime(utc);
    r.setTimeMark(mark);
    return r;
}

TEST(StationTally, TheFiguresAddEveryNodesRateAndBandsAndTheStationsOperatingTime) {
    StationTally tally("RUN", sections());
    ContestFigures own;  // this node's, kept by the running program: 2130 and 2200, on 20 m
    own.add(at("2130", "+2130", "*14"));
    own.add(at("2200"));
    own.startSession();  // started again since: off, until a node logs
    const int minute = 22 * 60 + 5;
    EXPECT_TRUE(tally.figuresAt(own, minute).off);
    // Another node on 40 m from 2145 to 2203; a third one's contacts reach here out of order.
    tally.put("MULT", 1, at("2145", "+2145", "*7"));
    tally.put("MULT", 2, at("2203"));
    tally.put("S2", 2, at("2150"));
    tally.put("S2", 1, at("2140", "", "*28"));
    EXPECT_EQ(tally.at(3).band, -1);  // S2 had no band mark when its second contact came
    const FiguresNow now = tally.figuresAt(own, minute);
    EXPECT_EQ(now.bands, (std::array<long long, 6>{0, 0, 2, 2, 0, 2}));
    EXPECT_EQ(now.rate60, 6);
    EXPECT_EQ(now.rate10, 12);  // 2200 and 2203
    // 2130 to 2203, every node together; the station is on, though this node is off.
    EXPECT_FALSE(now.off);
    EXPECT_EQ(now.onMinutes, 33);
    EXPECT_EQ(now.leftMinutes, 24 * 60 - 33);
    EXPECT_EQ(now.limitAt, 65 + 24 * 60 - 33);
}

TEST(StationTally, TheStationOperatesWhileAnyNodeDoes) {
    using Runs = std::vector<std::pair<long long, long long>>;
    const struct {
        Runs runs;
        long long minutes, limitAt;
    } cases[] = {
        {{}, 0, -1},
        {{{0, 60}}, 60, -1},
        {{{0, 60}, {30, 90}}, 90, -1},            // overlapping
        {{{0, 60}, {10, 20}}, 60, -1},            // inside another
        {{{0, 60}, {80, 100}}, 100, -1},          // a pause too short to be off
        {{{90, 100}, {0, 60}}, 70, -1},           // 30 minutes off, in any order
        {{{0, 1000}, {500, 1500}}, 1500, 1440},   // the 24 hours run out
        {{{0, 1000}, {1100, 1600}}, 1500, 1540},  // ... after an off time
    };
    for (const auto& c : cases) {
        const StationTime time = stationOperatingTime(c.runs);
        EXPECT_EQ(time.minutes, c.minutes) << c.runs.size();
        EXPECT_EQ(time.limitReachedAt, c.limitAt) << c.minutes;
    }
}

}  // namespace
}  // namespace logvane
