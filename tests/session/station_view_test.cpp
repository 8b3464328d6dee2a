// The whole program as one node of a station: what the screen counts and shows is the
// station's, while the node's own files stay its own.
#include <gtest/gtest.h>

#include "run_fixture.h"
#include "session/station_network.h"
#include "support/scripted_network.h"
#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::ContestRun;
using testing::ScriptedNetwork;

std::string payload(const std::string& node, std::size_t n, const std::string& call,
                    const std::string& section, const std::string& band = "") {
    QsoRecord r;
    r.setBandMark(band);
    r.setUtcTime("2130");
    r.setRcvdNumber(std::to_string(n));
    r.setPrecedence("A");
    r.setCallsign(call);
    r.setCheck("55");
    r.setSection(section);
    return networkPayload("TEST", node, n, r);
}

// Hands the program the test's scripted network.
struct ForwardingLink : NetworkLink {
    explicit ForwardingLink(ScriptedNetwork& to) : target(to) {}
    void start(std::uint64_t sequence) override { target.start(sequence); }
    void publish(OutgoingRecord record) override { target.publish(std::move(record)); }
    NetworkNews take() override { return target.take(); }
    ScriptedNetwork& target;
};

void useNetwork(ContestRun& r, ScriptedNetwork& link) {
    r.options.networkNode = "RUN";
    r.options.makeNetwork = [&link](const std::string&) {
        return std::unique_ptr<NetworkLink>(std::make_unique<ForwardingLink>(link));
    };
}

std::string trimmed(const std::string& text) {
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The grid cell of a section of the built-in table: its abbreviation's first column.
struct GridCell {
    int row, column;
};
constexpr GridCell kCT{16, 4}, kEMA{17, 4}, kNLI{16, 11}, kIL{18, 53}, kSDG{16, 39};

TEST(StationView, TheScreenCountsAndShowsEveryNodesContactsAsTheyCome) {
    ContestRun r;
    r.prepare = [](testing::ScriptedConsole& s) { s.terminal.height = 30; };
    ScriptedNetwork link;
    useNetwork(r, link);
    link.deliver(payload("MULT", 1, "W1AW", "CT", "*7"), "MULT-1");
    link.deliver(payload("S2", 1, "K2XX", "NLI"), "S2-1");

    std::string workedBefore, whenNew;
    int sdgWhenNew = -1;
    bool sentNew = false, sentEdit = false;
    r.watch = [&](const ScreenModel& screen) {
        const std::string typed = trimmed(screen.text(14, 40, 30));
        if (typed == "2 A W1AW_") workedBefore = trimmed(screen.text(15, 1, 80));
        // While the line is typed another node logs a contact in a new section, then edits it.
        if (typed == "N_" && !sentNew) {
            sentNew = true;
            link.deliver(payload("MULT", 2, "N3ZZ", "SDG"), "MULT-2");
        }
        if (typed == "NX_" && !sentEdit) {
            sentEdit = true;
            whenNew = screen.text(6, 71, 7) + screen.text(7, 71, 7) + screen.text(8, 71, 7) + "|" +
                      screen.text(10, 31, 24);
            sdgWhenNew = screen.at(kSDG.row, kSDG.column).fg;
            link.deliver(payload("MULT", 2, "N3ZZ", "EMA"), "MULT-2");
        }
    };
    r.run("TEST 0", std::string(testing::kNewLogSetup) +
                        "1 a k1abc 11 il<ret>y<wait 100>"
                        "2 a w1aw<wait 100> 22 ema<ret>y<wait 100>"
                        "n<wait 100>x<wait 100>");
    ASSERT_EQ(r.commits.size(), 2u) << r.dump();

    // The earlier contact with the call is the other node's, named.
    EXPECT_EQ(workedBefore, " Worked before by MULT as 0001: 1 A W1AW 55 CT  40M 2130");

    // Four stations (W1AW once) in four sections: CT, NLI, IL and, live, SDG.
    EXPECT_EQ(whenNew, "      4      4     32|N3ZZ        55  SDG MUL\xB3");
    EXPECT_EQ(sdgWhenNew, 7);

    // The edit put EMA in SDG's place: still four multipliers, SDG needed again.
    EXPECT_EQ(r.text(6, 71, 7), "      4") << r.dump();
    EXPECT_EQ(r.text(7, 71, 7), "      4");
    EXPECT_EQ(r.text(8, 71, 7), "     32");
    for (const GridCell& worked : {kCT, kNLI, kIL, kEMA})
        EXPECT_EQ(r.colour(worked.row, worked.column), 7) << worked.row << "/" << worked.column;
    EXPECT_EQ(r.colour(kSDG.row, kSDG.column), 10);

    // The last five in the order they reached this node, each with its node's serial and name;
    // this node's W1AW is a station duplicate.
    EXPECT_EQ(r.text(4, 51, 4), "Node");
    // A name longer than the three columns before the border is cut there.
    const std::vector<std::string> expected = {
        "0001  1     A   W1AW        55  CT  MUL", "0001  1     A   K2XX        55  NLI S2",
        "0001  0001  A   K1ABC       11  IL  RUN", "0002  0002  A   W1AW        22  EMA RUN",
        "0002  2     A   N3ZZ        55  EMA MUL"};
    for (int row = 6; row <= 10; ++row)
        EXPECT_EQ(trimmed(r.text(row, 15, 39)), expected[static_cast<std::size_t>(row - 6)])
            << r.dump();
    EXPECT_EQ(r.colour(9, 31), 12);
    EXPECT_EQ(r.colour(10, 31), 7);

    // The figures count the station: two on 40 m from MULT's band mark, the rest on 80 m.
    EXPECT_EQ(trimmed(r.text(26, 1, 80)), " Rate  last 10 min: 30/h  last 60 min: 5/h");
    EXPECT_EQ(trimmed(r.text(28, 1, 80)), " Bands  160: 0  80: 3  40: 2  20: 0  15: 0  10: 0");

    // The own files are the node's own: two contacts in IL and EMA, neither a duplicate here.
    EXPECT_EQ(r.commits.back().state, "3,2,2,8,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
}

TEST(StationView, CorrectionsOfTheOwnLogMoveTheStationsCounts) {
    ContestRun r;
    ScriptedNetwork link;
    useNetwork(r, link);
    link.deliver(payload("MULT", 1, "W1AW", "EMA"), "MULT-1");
    // K1ABC in CT and W1AW again (a station duplicate); the duplicate deleted, K1ABC moved to ME.
    r.run("TEST 0", std::string(testing::kNewLogSetup) +
                        "1 a k1abc 11 ct<ret>y<wait 100>2 a w1aw 22 ri<ret>y<wait 100>"
                        "<up><del>y<wait 100><up><ret><bs><bs>me<ret>y<wait 100>");
    ASSERT_EQ(r.changes.size(), 2u) << r.dump();
    EXPECT_EQ(r.text(6, 71, 7), "      2") << r.dump();
    EXPECT_EQ(r.text(7, 71, 7), "      2");
    EXPECT_EQ(r.colour(kCT.row, kCT.column), 10);
    EXPECT_EQ(r.colour(kEMA.row, kEMA.column), 7);
    EXPECT_EQ(r.colour(18, 4), 7);   // ME
    EXPECT_EQ(r.colour(20, 4), 10);  // RI: the deleted duplicate's, never counted
    EXPECT_EQ(trimmed(r.text(9, 15, 39)), "0001  1     A   W1AW        55  EMA MUL");
    EXPECT_EQ(trimmed(r.text(10, 15, 39)), "0001  0001  A   K1ABC       11  ME  RUN");
    EXPECT_EQ(r.colour(9, 31), 7);
    EXPECT_EQ(r.changes.back().state, "2,1,1,2,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
}

TEST(StationView, AResumedNodeCountsTheStationFromItsSideFileWithoutTheServer) {
    ContestRun r;
    r.dir.write("TEST", testing::logLine("*3.5", "+2100", "2100", "0001", "A", "W1AA", "11", "CT"));
    r.dir.write("TEST.DAT", "2,1,1,2,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    r.dir.write("TEST.NET", "1 " + payload("MULT", 1, "W1AA", "EMA") + "\r\n2 " +
                                payload("MULT", 2, "K2XX", "NLI") + "\r\n");
    ScriptedNetwork link;
    link.connected = false;
    useNetwork(r, link);
    r.run("TEST 0", "x80m<ret><wait 100>");
    EXPECT_EQ(r.text(6, 71, 7), "      2") << r.dump();
    EXPECT_EQ(r.text(7, 71, 7), "      2");
    EXPECT_EQ(r.text(8, 71, 7), "      8");
    EXPECT_EQ(r.colour(kNLI.row, kNLI.column), 7);
    EXPECT_EQ(r.colour(kEMA.row, kEMA.column), 10);  // W1AA counted here first, in CT
    EXPECT_EQ(trimmed(r.text(8, 15, 39)), "0001  0001  A   W1AA        11  CT  RUN");
    EXPECT_EQ(trimmed(r.text(10, 15, 39)), "0002  2     A   K2XX        55  NLI MUL");
    EXPECT_EQ(r.colour(9, 31), 12);
    EXPECT_EQ(r.text(1, 12, 11), "NET off    ");
}

}  // namespace
}  // namespace logvane
