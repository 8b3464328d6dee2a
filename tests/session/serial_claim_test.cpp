// The station's one serial sequence in the whole program, on a scripted network: claimed while
// the server answers, taken and marked while it is gone, and every serial two nodes sent said.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "run_fixture.h"
#include "session/station_network.h"
#include "storage/sent_serials.h"
#include "support/scripted_network.h"

namespace logvane {
namespace {

using testing::ScriptedNetwork;

std::string otherNode(std::size_t number, const std::string& call, std::uint64_t serial) {
    QsoRecord r;
    r.setUtcTime("2130");
    r.setRcvdNumber("12");
    r.setPrecedence("A");
    r.setCallsign(call);
    r.setCheck("55");
    r.setSection("IL");
    return networkPayload("TEST", "MULT", number, r, serial);
}

// Hands the program the test's scripted network, and lets the test move it at every look.
struct SteeredLink : NetworkLink {
    explicit SteeredLink(ScriptedNetwork& to, std::function<void()> steer)
        : target(to), before(std::move(steer)) {}
    void start(std::uint64_t sequence) override { target.start(sequence); }
    void publish(OutgoingRecord record) override { target.publish(std::move(record)); }
    void claimSerial(std::uint64_t above) override { target.claimSerial(above); }
    NetworkNews take() override {
        before();
        return target.take();
    }
    ScriptedNetwork& target;
    std::function<void()> before;
};

struct NetworkRun {
    testing::ContestRun r;
    ScriptedNetwork link;
    std::function<void()> steer = [] {};
    NetworkRun() {
        r.options.networkNode = "RUN";
        r.options.makeNetwork = [this](const std::string&) {
            return std::unique_ptr<NetworkLink>(
                std::make_unique<SteeredLink>(link, [this] { steer(); }));
        };
    }
    std::string payloadOf(const std::string& id) const {
        for (const OutgoingRecord& out : link.published)
            if (out.id == id) return out.payload;
        return {};
    }
};

TEST(SerialClaim, ClaimedWhileTheServerAnswersMarkedWhileItIsGoneAndSerialsSentTwiceSaid) {
    NetworkRun n;
    n.link.lastClaimed = 6;  // the other node has claimed up to 6 and logged 6
    n.link.deliver(otherNode(1, "W1AW", 6), "MULT-1");
    n.steer = [&] {
        // Gone once the first contact's serial is used and the next claim asked for; back after
        // the fourth contact.
        const std::size_t commits = n.r.commits.size();
        if (n.link.claimsAsked.size() >= 4 && commits < 4) n.link.connected = false;
        if (commits >= 4 && !n.link.connected) {
            n.link.connected = true;
            // The other node was cut off too, and took 10 as well.
            n.link.deliver(otherNode(2, "N2BB", 10), "MULT-2");
        }
    };
    std::vector<std::string> sendLines;  // each serial shown, "?" after an unconfirmed one
    n.r.watch = [&](const ScreenModel& screen) {
        if (screen.text(14, 2, 8) != "Send: # ") return;
        std::string shown = screen.text(14, 10, 4);
        if (screen.text(14, 1, 1) == "?") {
            EXPECT_EQ(screen.colour(14, 1), 12);
            shown += "?";
        }
        if (sendLines.empty() || sendLines.back() != shown) sendLines.push_back(shown);
    };
    n.r.run("TEST 6", std::string(testing::kNewLogSetup) +
                          "<wait 100>1 a k1abc 11 ct<ret>y<wait 100>"
                          "2 a k2abc 22 ct<ret>y<wait 100>"
                          "3 a k3abc 33 ct<ret>y<wait 100>"
                          "4 a k4abc 44 ct<ret>y<wait 100>"
                          "5 a k5abc 55 ct<ret>y<wait 100>");
    ASSERT_EQ(n.r.commits.size(), 5u) << n.r.dump();
    // The claims go on where the other node's stopped (a first guess made before anything was
    // heard gives way to the claim before the screen shows it); two claims ahead carry the node
    // through two contacts offline, then it goes on from the highest it knows, marked; its next
    // guess is confirmed once the server is back (the screen may show that guess marked first).
    std::erase(sendLines, "0011?");
    const std::vector<std::string> expected = {"0007", "0008", "0009", "0010?", "0011", "0012"};
    EXPECT_EQ(sendLines, expected) << n.r.dump();
    EXPECT_EQ(n.r.dir.read("TEST.SNT"),
              "0001,0007,C\r\n0002,0008,C\r\n0003,0009,C\r\n0004,0010,U\r\n0005,0011,C\r\n");
    // The other nodes learn each serial with its contact.
    EXPECT_TRUE(n.payloadOf("RUN-1").ends_with(" 7")) << n.payloadOf("RUN-1");
    EXPECT_TRUE(n.payloadOf("RUN-4").ends_with(" 10")) << n.payloadOf("RUN-4");
    EXPECT_NE(n.r.s->screen().rowText(13).find("Serial 0010 sent by MULT and RUN"),
              std::string::npos)
        << n.r.dump();
    // The log's own lines are as without the network; the printer would carry the serial sent.
    EXPECT_EQ(n.r.dir.read("TEST").size(), 5u * 53u);
}

TEST(SerialClaim, ARestartedNodeKeepsItsSerialsAndNeverSendsOneAgainOffline) {
    NetworkRun n;
    n.link.lastClaimed = 40;
    n.r.run("TEST 6", std::string(testing::kNewLogSetup) + "<wait 100>1 a k1abc 11 ct<ret>y" +
                          "<wait 100><f10>y<wait 100>");
    ASSERT_EQ(n.r.commits.size(), 1u) << n.r.dump();
    ASSERT_EQ(n.r.dir.read("TEST.SNT"), "0001,0041,C\r\n");
    // Started again with the server gone, and a write stopped half way left in the file.
    n.r.dir.write("TEST.SNT", "0001,0041,C\r\n0002,00");
    n.link = ScriptedNetwork{};
    n.link.connected = false;
    n.r.run("TEST 6", "x80m<ret><wait 100>2 a k2abc 22 ct<ret>y<wait 100>");
    ASSERT_EQ(n.r.commits.size(), 1u) << n.r.dump();
    EXPECT_EQ(n.r.dir.read("TEST.SNT"), "0001,0041,C\r\n0002,0042,U\r\n");
    EXPECT_TRUE(n.payloadOf("RUN-1").ends_with(" 41"));
    EXPECT_EQ(n.r.text(14, 1, 13), "?Send: # 0043") << n.r.dump();
}

TEST(SerialClaim, EveryPlaceThatNamesAContactNamesItByTheSerialSentToIt) {
    NetworkRun n;
    n.link.lastClaimed = 40;
    n.link.deliver(otherNode(1, "W1AW", 7), "MULT-1");
    std::string workedBefore, browsed, edited, lastFive;
    n.r.watch = [&](const ScreenModel& screen) {
        if (screen.text(15, 2, 13) == "Worked before") workedBefore = screen.text(15, 2, 30);
        if (screen.text(14, 2, 8) == "Edit: # ") {
            edited = screen.text(14, 2, 12);
            browsed = screen.text(10, 15, 4);
        }
        if (screen.text(14, 2, 8) == "Send: # " && screen.text(10, 21, 4) == "0002")
            lastFive = screen.text(8, 15, 4) + screen.text(9, 15, 4) + screen.text(10, 15, 4);
    };
    n.r.run("TEST 6", std::string(testing::kNewLogSetup) +
                          "<wait 100>1 a k1abc 11 ct<ret>y<wait 100>"
                          "2 a k2abc 22 ct<ret>y<wait 100>"
                          "k1abc<wait 100><bs><bs><bs><bs><bs>"
                          "<up><ret><wait 100><esc><esc><wait 100>");
    ASSERT_EQ(n.r.commits.size(), 2u) << n.r.dump();
    // Another node's contact keeps its own serial; this node's are the ones it claimed.
    EXPECT_EQ(lastFive, "000700410042") << n.r.dump();
    EXPECT_EQ(workedBefore, "Worked before as 0041: 0001 A ") << n.r.dump();
    EXPECT_EQ(browsed, "0042") << n.r.dump();
    EXPECT_EQ(edited, "Edit: # 0042") << n.r.dump();
}

TEST(SerialClaim, AClockFarFromTheServersIsSaidOnceWithTheDifference) {
    struct Case {
        std::int64_t offsetMs;
        std::string said;  // empty: nothing said
    };
    const std::vector<Case> cases = {
        {10'000, ""},
        {-9'000, ""},
        {12'400, "This computer's clock is 12 s behind the server's"},
        {-75'600, "This computer's clock is 76 s ahead of the server's"},
    };
    for (const Case& c : cases) {
        NetworkRun n;
        n.link.clockOffsetMs = c.offsetMs;
        n.r.run("TEST 6", std::string(testing::kNewLogSetup) +
                              "<wait 100>1 a k1abc 11 ct<ret>y<wait 100>"
                              "2 a k2abc 22 ct<ret>y<wait 100>");
        ASSERT_EQ(n.r.commits.size(), 2u) << n.r.dump();
        const std::string row = n.r.s->screen().rowText(13);
        const auto tones = std::count(n.r.s->speaker.tones.begin(), n.r.s->speaker.tones.end(),
                                      std::string("L64DB"));
        if (c.said.empty()) {
            EXPECT_EQ(row.find("clock"), std::string::npos) << c.offsetMs << n.r.dump();
            EXPECT_EQ(tones, 0) << c.offsetMs;
        } else {
            EXPECT_NE(row.find(c.said), std::string::npos) << c.offsetMs << n.r.dump();
            EXPECT_EQ(tones, 1) << c.offsetMs;  // once, though every claim measures it
        }
    }
}

// The operator a node names is written down with each contact it logs and sent with it, and
// kept: a contact edited later, or sent again after a restart under another operator, still
// goes out as its operator's. Another node's operator is kept with its record.
TEST(SerialClaim, EachContactKeepsItsOperatorAcrossARestart) {
    NetworkRun n;
    n.link.lastClaimed = 40;
    n.link.deliver(otherNode(1, "W1AW", 1), "MULT-1", 0, "K9OP");
    n.link.deliver(otherNode(2, "N5DX", 2), "MULT-2", 0, "k9 op");  // no call: left out
    n.r.options.operatorCall = "N2BB";
    n.r.run("TEST 6", std::string(testing::kNewLogSetup) +
                          "<wait 100>1 a k1abc 11 ct<ret>y<wait 100>"
                          "2 a k2abc 22 ct<ret>y<wait 100>"
                          "<up><up><ret><bs><bs><bs><bs><bs>73 ct<ret>y<wait 100>"  // the first
                          "<f10>y<wait 100>");
    ASSERT_EQ(n.r.commits.size(), 2u) << n.r.dump();
    auto sent = [&n] {
        std::vector<std::string> out;
        for (const OutgoingRecord& record : n.link.published)
            out.push_back(record.id.substr(0, 6) + " " + record.operatorCall);
        return out;
    };
    EXPECT_EQ(sent(), (std::vector<std::string>{"RUN-1 N2BB", "RUN-2 N2BB", "RUN-1- N2BB"}));
    EXPECT_EQ(n.r.dir.read("TEST.SNT"), "0001,0041,C,N2BB\r\n0002,0042,C,N2BB\r\n");
    EXPECT_EQ(n.r.dir.read("TEST.NET"),
              "1 @K9OP " + otherNode(1, "W1AW", 1) + "\r\n2 " + otherNode(2, "N5DX", 2) + "\r\n");

    // Another operator takes over: started again with another call.
    n.link = ScriptedNetwork{};
    n.link.lastClaimed = 42;
    n.r.options.operatorCall = "W9XX";
    n.r.run("TEST 6", "x80m<ret><wait 100>3 a n0ax 33 co<ret>y<wait 100><f10>y<wait 100>");
    ASSERT_EQ(n.r.commits.size(), 1u) << n.r.dump();
    EXPECT_EQ(sent(), (std::vector<std::string>{"RUN-1 N2BB", "RUN-2 N2BB", "RUN-3 W9XX"}));
    // And one that names nobody writes the lines as a node without an operator always did.
    n.link = ScriptedNetwork{};
    n.link.lastClaimed = 43;
    n.r.options.operatorCall = "";
    n.r.run("TEST 6", "x80m<ret><wait 100>4 a k4abc 44 co<ret>y<wait 100>");
    ASSERT_EQ(n.r.commits.size(), 1u) << n.r.dump();
    EXPECT_EQ(n.r.dir.read("TEST.SNT"),
              "0001,0041,C,N2BB\r\n0002,0042,C,N2BB\r\n0003,0043,C,W9XX\r\n0004,0044,C\r\n");
    EXPECT_EQ(n.link.published.back().operatorCall, "");
}

}  // namespace
}  // namespace logvane
