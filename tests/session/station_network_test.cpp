// The station network part on the scripted console and a scripted network, and the whole
// program with one.
#include "session/station_network.h"

#include <gtest/gtest.h>

#include "run_fixture.h"
#include "storage/file_system.h"
#include "storage/log_file.h"
#include "support/scripted_network.h"
#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::ScriptedConsole;
using testing::ScriptedNetwork;
using testing::TempDir;

// Only the call and the received number vary. Every other field is fixed, so two payloads for the
// same node and record number differ only through these two arguments.
QsoRecord contact(const std::string& call, const std::string& number) {
    QsoRecord r;
    r.setUtcTime("0330");
    r.setRcvdNumber(number);
    r.setPrecedence("A");
    r.setCallsign(call);
    r.setCheck("55");
    r.setSection("IL");
    return r;
}

// The payload of a contact sent for the first time. The record number doubles as the received
// number, so contacts 1 and 2 of a node differ even when their calls are the same.
std::string payload(const std::string& node, std::size_t n, const std::string& call,
                    const std::string& log = "TEST") {
    return networkPayload(log, node, n, contact(call, std::to_string(n)));
}

TEST(StationNetwork, OwnContactsArePublishedOthersKeptOnDiskAndCountedAcrossARestart) {
    TempDir dir;
    ScriptedConsole s;
    QsoLog own;
    own.append(contact("K1ABC", "1"));
    ScriptedNetwork link;
    {
        StationNetwork network(s.console, realFileSystem(), link, "TEST", "TEST", "RUN");
        // The last two arguments are the row and column of the status text, which is why the
        // checks below read it at row 1, column 12.
        network.start(own, 1, 12);
        EXPECT_TRUE(link.started);
        // With no side file yet there is nothing to continue from, so the stream is read after
        // sequence 0, that is from its beginning.
        EXPECT_EQ(link.startedAfter, 0u);
        own.append(contact("N2BB", "2"));
        network.committed(own);
        // One record comes from start, which sends the contacts already in the log, and one from
        // committed, which sends what was added since. The plain id is the node name and the
        // contact's number.
        ASSERT_EQ(link.published.size(), 2u);
        EXPECT_EQ(link.published[1].id, "RUN-2");
        EXPECT_EQ(link.published[1].payload, payload("RUN", 2, "N2BB"));

        link.echoPublished();  // its own records come back and change nothing
        link.deliver(payload("MULT", 1, "W1AW"), "MULT-1");
        link.deliver(payload("MULT", 1, "W1AW"), "MULT-1", 4);  // a repeat under a new sequence
        link.deliver(payload("MULT", 1, "W1AW"), "MULT-1", 4);  // and the same sequence again
        // Deliveries are taken in at a step boundary of the console, so each group of deliveries
        // needs one before the station's contacts or the status can be checked.
        s.console.stepBoundary();
        EXPECT_EQ(network.refused(), 0u);
        // The trailing blank must not matter, because callsigns taken from a record are padded.
        EXPECT_TRUE(network.workedElsewhere("W1AW "));
        EXPECT_FALSE(network.workedElsewhere("K1ABC"));  // its own log answers for its own
        ASSERT_EQ(network.others().size(), 1u);
        // The two nodes are this one and MULT; the repeated deliveries add neither a node nor a
        // contact.
        EXPECT_EQ(s.text(1, 12, 11), "NET 2 nodes");

        // An edit on the other node: the same record id with new contents replaces it.
        link.deliver(payload("MULT", 1, "W1AX"), "MULT-1");
        s.console.stepBoundary();
        EXPECT_FALSE(network.workedElsewhere("W1AW"));
        EXPECT_TRUE(network.workedElsewhere("W1AX"));

        link.connected = false;
        s.console.stepBoundary();
        // The text is padded to the 11 characters of "NET 2 nodes"; without the blanks, the end of
        // the longer text would stay on the screen.
        EXPECT_EQ(s.text(1, 12, 11), "NET off    ");
        EXPECT_EQ(s.colour(1, 12), 12);
    }
    // Started again without the server: it still knows what it had, and reads on from there.
    ScriptedNetwork again;
    // The side file is read by the constructor: the checks that follow pass before start is
    // called.
    StationNetwork network(s.console, realFileSystem(), again, "TEST", "TEST", "RUN");
    EXPECT_TRUE(network.workedElsewhere("W1AX"));
    EXPECT_FALSE(network.workedElsewhere("W1AW"));
    EXPECT_EQ(network.others().size(), 1u);
    network.start(own, 1, 12);
    // The two echoes took sequences 1 and 2, the first W1AW 3, its repeat 4 and the edit 5.
    // Records that changed nothing still move the reading position, or they would be read again
    // after every restart.
    EXPECT_EQ(again.startedAfter, 5u);
    EXPECT_EQ(again.published.size(), 2u);  // everything again: the stream keeps one of each
}

TEST(StationNetwork, OwnEditsAndDeletionsArePublishedAsRecordsOfTheirOwn) {
    TempDir dir;
    ScriptedConsole s;
    QsoLog own;
    for (const char* call : {"K1ABC", "N2BB", "W3CC"}) own.append(contact(call, "1"));
    ScriptedNetwork link;
    StationNetwork network(s.console, realFileSystem(), link, "TEST", "TEST", "RUN");
    network.start(own, 1, 12);
    ASSERT_EQ(link.published.size(), 3u);

    // Contacts are numbered from 1, so this changes N2BB, and the edit goes out under an id that
    // begins with RUN-2-.
    own.replace(2, contact("N2BX", "1"));
    network.committed(own);
    own.removeLast();
    network.committed(own);
    own.append(contact("K4DD", "1"));  // in the deleted one's place
    network.committed(own);
    network.committed(own);  // nothing changed: nothing goes out
    // The three contacts from start, then one record each for the edit, the deletion and the new
    // contact. The last call of committed adds none.
    ASSERT_EQ(link.published.size(), 6u);
    // The contact logged in the deleted one's place is sent as an ordinary contact, not as an
    // edit, yet its id is extended: the plain RUN-3 already belongs to W3CC.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"RUN-2-", networkEditPayload("TEST", "RUN", 2, contact("N2BX", "1"))},
        {"RUN-3-", networkDeletePayload("TEST", "RUN", 3)},
        {"RUN-3-", networkPayload("TEST", "RUN", 3, contact("K4DD", "1"))},
    };
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const OutgoingRecord& sent = link.published[3 + i];
        EXPECT_TRUE(sent.id.starts_with(expected[i].first)) << sent.id;
        // Something must follow the last dash. Its exact form is left open here; what counts is
        // that it differs from change to change.
        EXPECT_GT(sent.id.size(), expected[i].first.size()) << sent.id;
        EXPECT_EQ(sent.payload, expected[i].second);
        ids.push_back(sent.id);
    }
    // The stream keeps one message per id: each change needs an id of its own.
    EXPECT_NE(ids[1], ids[2]);
    link.echoPublished();  // its own changes come back and change nothing
    s.console.stepBoundary();
    EXPECT_EQ(network.refused(), 0u) << s.screen().rowText(13);
    EXPECT_TRUE(network.others().empty());
}

// The side file remembers the state in which the stream last returned each own record. After a
// restart this is compared with the log, but only once the stream has been read to its end,
// because a correction may still be waiting there.
TEST(StationNetwork, CorrectionsTheStreamLacksAfterARunThatEndedOfflineGoOutOnceWhenReadToItsEnd) {
    // Whether the restarted run corrects contact 1 again itself before it has read the stream.
    for (const bool correctedAgain : {false, true}) {
        SCOPED_TRACE(correctedAgain ? "corrected again" : "left alone");
        TempDir dir;
        QsoLog own;
        for (const char* call : {"K1ABC", "N2BB", "W3CC"}) own.append(contact(call, "1"));
        {
            // Everything back from the stream; then, with the server gone, an edit and a
            // deletion that die with the run.
            ScriptedConsole s;
            ScriptedNetwork link;
            StationNetwork network(s.console, realFileSystem(), link, "TEST", "TEST", "RUN");
            network.start(own, 1, 12);
            // The echo is what confirms the three contacts as held by the stream. The changes made
            // after it are never echoed, so the next run finds the log and the side file in
            // disagreement.
            link.echoPublished();
            s.console.stepBoundary();
            link.connected = false;
            own.replace(1, contact("K1ABD", "1"));
            network.committed(own);
            own.removeLast();
            network.committed(own);
        }
        ScriptedConsole s;
        ScriptedNetwork again;
        again.caughtUp = false;
        StationNetwork network(s.console, realFileSystem(), again, "TEST", "TEST", "RUN");
        network.start(own, 1, 12);
        // The log now holds K1ABD and N2BB, sent as RUN-1 and RUN-2. Since the stream already has
        // messages under these ids, this does not carry the correction of contact 1 to the other
        // nodes.
        ASSERT_EQ(again.published.size(), 2u);  // the plain ids, which the stream keeps once
        if (correctedAgain) {
            // A change made during this run goes out at once, without waiting for the stream to be
            // read, which makes the third record.
            own.replace(1, contact("K1ABE", "1"));
            network.committed(own);
        }
        s.console.stepBoundary();
        const std::size_t before = again.published.size();
        EXPECT_EQ(before, correctedAgain ? 3u : 2u);  // nothing more until the stream is read
        again.caughtUp = true;
        // The second step boundary shows that the corrections go out once and are not repeated at
        // every step.
        s.console.stepBoundary();
        s.console.stepBoundary();
        std::vector<std::pair<std::string, std::string>> expected = {
            {"RUN-3-", networkDeletePayload("TEST", "RUN", 3)}};
        // If contact 1 was corrected again, its current state is already on its way and only the
        // deletion is left. Both variants end with four records: 2 + 2 or 3 + 1.
        if (!correctedAgain)
            expected.push_back({"RUN-1-", networkEditPayload("TEST", "RUN", 1, own.at(1))});
        ASSERT_EQ(again.published.size(), before + expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_TRUE(again.published[before + i].id.starts_with(expected[i].first));
            EXPECT_EQ(again.published[before + i].payload, expected[i].second);
        }
        again.echoPublished();
        s.console.stepBoundary();
        EXPECT_EQ(network.refused(), 0u) << s.screen().rowText(13);
    }
}

TEST(StationNetwork, AfterARestartOnlyWhatDiffersGoesOutAndAContactInADeletedOnesPlaceGetsANewId) {
    TempDir dir;
    QsoLog own;
    for (const char* call : {"K1ABC", "N2BB"}) own.append(contact(call, "1"));
    {
        ScriptedConsole s;
        ScriptedNetwork link;
        StationNetwork network(s.console, realFileSystem(), link, "TEST", "TEST", "RUN");
        network.start(own, 1, 12);
        own.removeLast();
        network.committed(own);
        // Here the deletion comes back from the stream too, so the side file records contact 2 as
        // deleted and the next run has nothing to catch up on.
        link.echoPublished();
        s.console.stepBoundary();
    }
    ScriptedConsole s;
    ScriptedNetwork again;
    StationNetwork network(s.console, realFileSystem(), again, "TEST", "TEST", "RUN");
    network.start(own, 1, 12);
    s.console.stepBoundary();
    ASSERT_EQ(again.published.size(), 1u);  // contact 1, as the stream holds it
    own.append(contact("K4DD", "1"));       // where the earlier run's deleted contact was
    network.committed(own);
    ASSERT_EQ(again.published.size(), 2u);
    // The plain id RUN-2 was used by the deleted contact, and the stream keeps one message per id.
    // Under that id K4DD would be dropped as a repeat, so what is known from the side file must
    // lead to an extended id.
    EXPECT_TRUE(again.published[1].id.starts_with("RUN-2-")) << again.published[1].id;

    // A side file of an older version notes its own records without their state: nothing is
    // known to differ, nothing goes out beyond the plain ids.
    TempDir older;
    older.write("TEST.NET", "1 -\r\n2 -\r\n");
    ScriptedConsole s3;
    ScriptedNetwork third;
    StationNetwork oldFile(s3.console, realFileSystem(), third, "TEST", "TEST", "RUN");
    oldFile.start(own, 1, 12);
    s3.console.stepBoundary();
    // The log now holds K1ABC and K4DD, which go out under their plain ids. Without a noted state,
    // a difference cannot be told from a match, so no edit is sent.
    EXPECT_EQ(third.published.size(), 2u);
    EXPECT_EQ(third.startedAfter, 2u);
}

// Order matters for record 2: contact, deletion, new contact. Applied in another order, either
// K2AA would remain or N2NN would be lost.
TEST(StationNetwork, AnotherNodesEditsAndDeletionsApplyInStreamOrderAndAreKeptOnDisk) {
    TempDir dir;
    ScriptedConsole s;
    QsoLog own;
    auto edit = [](std::size_t n, const std::string& call) {
        return networkEditPayload("TEST", "MULT", n, contact(call, std::to_string(n)));
    };
    {
        ScriptedNetwork link;
        StationNetwork network(s.console, realFileSystem(), link, "TEST", "TEST", "RUN");
        network.start(own, 1, 12);
        link.deliver(payload("MULT", 1, "W1AW"), "MULT-1");
        link.deliver(payload("MULT", 2, "K2AA"), "MULT-2");
        link.deliver(edit(1, "W1AX"), "MULT-1-a.1");
        link.deliver(networkDeletePayload("TEST", "MULT", 2), "MULT-2-a.2");
        link.deliver(payload("MULT", 2, "N2NN"), "MULT-2-a.3");               // logged in its place
        // A deletion without a matching contact is accepted as having no effect: it is not counted
        // as refused, and it still uses up a sequence.
        link.deliver(networkDeletePayload("TEST", "MULT", 9), "MULT-9-a.4");  // nothing there
        s.console.stepBoundary();
        EXPECT_EQ(network.refused(), 0u);
        EXPECT_FALSE(network.workedElsewhere("W1AW"));
        EXPECT_TRUE(network.workedElsewhere("W1AX"));
        EXPECT_FALSE(network.workedElsewhere("K2AA"));
        EXPECT_TRUE(network.workedElsewhere("N2NN"));
        ASSERT_EQ(network.others().size(), 2u);
        EXPECT_EQ(trim(network.others()[0].record.callsign()), "W1AX");
        // The new contact takes over number 2 from the deleted one, so two contacts remain rather
        // than three.
        EXPECT_EQ(network.others()[1].number, 2u);
    }
    // Started again: the side file gives the same station, and reading goes on after it.
    ScriptedConsole s2;  // the first run's console still holds that run's step source
    ScriptedNetwork again;
    StationNetwork network(s2.console, realFileSystem(), again, "TEST", "TEST", "RUN");
    ASSERT_EQ(network.others().size(), 2u);
    EXPECT_TRUE(network.workedElsewhere("W1AX"));
    EXPECT_TRUE(network.workedElsewhere("N2NN"));
    EXPECT_FALSE(network.workedElsewhere("K2AA"));
    network.start(own, 1, 12);
    // Six records were delivered, including the deletion that had no effect, so reading goes on
    // after sequence 6.
    EXPECT_EQ(again.startedAfter, 6u);
    // What it missed while away comes after that, in stream order.
    again.deliver(networkDeletePayload("TEST", "MULT", 2), "MULT-2-b.1", 7);
    again.deliver(edit(1, "W1AY"), "MULT-1-b.2", 8);
    s2.console.stepBoundary();
    ASSERT_EQ(network.others().size(), 1u);
    EXPECT_TRUE(network.workedElsewhere("W1AY"));
    EXPECT_FALSE(network.workedElsewhere("N2NN"));
}

// Each case is tried on a fresh folder, console and network, so a count of exactly 1 belongs to
// that case alone.
TEST(StationNetwork, WhatIsNotAWellFormedRecordOfThisLogIsRefusedCountedAndSaid) {
    struct Bad {
        std::string payload, id, why;
    };
    std::string line = formatLogLine(contact("W1AW", "1"));
    // Most cases spoil one thing in an otherwise good record, so that no other check can be the
    // one that refuses it. The escape sequence replaces 4 bytes, 20 to 23, with 4 others, and the
    // two bytes beyond ASCII replace 2, so the line keeps its length and only its content is
    // wrong.
    const std::vector<Bad> cases = {
        {payload("MULT", 1, "W1AW", "OTHER"), "MULT-1", "another log's"},
        {"LOGVANE0 TEST MULT 1 " + line, "MULT-1", "another format"},
        {"LOGVANE1 TEST MULT 1 " + line.substr(0, 40), "MULT-1", "cut short"},
        {"LOGVANE1 TEST MULT 1 " + line + " 0", "MULT-1", "serial 0"},
        {"LOGVANE1 TEST MULT 1 " + line + " 12x", "MULT-1", "a serial that is no number"},
        {"LOGVANE1 TEST MULT 1 " + line + " 1234567890", "MULT-1", "a serial too long"},
        {"LOGVANE1 TEST MULT 1 " + line + "x12", "MULT-1", "a serial not set apart"},
        {"LOGVANE1 TEST MULT 1 " + line.substr(0, 20) + "\x1b[2J" + line.substr(24), "MULT-1",
         "an escape for the terminal"},
        {"LOGVANE1 TEST MULT 1 " + line.substr(0, 20) + "\xc3\xa9" + line.substr(22), "MULT-1",
         "bytes beyond ASCII"},
        {"LOGVANE1 TEST MU-LT 1 " + line, "MU-LT-1", "a node name that is no name"},
        {"LOGVANE1 TEST MULT x " + line, "MULT-x", "no record number"},
        {payload("MULT", 1, "W1AW"), "MULT-2", "an id that is not its own"},
        {payload("RUN", 1, "W1AW"), "RUN-1", "this node's name from another computer"},
        {payload("RUN", 7, "W1AW"), "RUN-7", "a record this node never wrote"},
        {networkEditPayload("TEST", "MULT", 1, contact("W1AW", "1")), "MULT-1",
         "an edit under a contact's plain id"},
        {"LOGVANE1 TEST MULT 1 EDIT " + line.substr(0, 50), "MULT-1-x", "an edit cut short"},
        {"LOGVANE1 TEST MULT 1 DELETED", "MULT-1-x", "a deletion misspelt"},
        {"LOGVANE1 TEST MULT 1 XDIT " + line, "MULT-1", "a word of the length of EDIT"},
    };
    for (const Bad& bad : cases) {
        TempDir dir;
        ScriptedConsole s;
        QsoLog own;
        own.append(contact("K1ABC", "1"));
        ScriptedNetwork link;
        StationNetwork network(s.console, realFileSystem(), link, "TEST", "TEST", "RUN");
        network.start(own, 1, 12);
        link.deliver(bad.payload, bad.id);
        s.console.stepBoundary();
        EXPECT_EQ(network.refused(), 1u) << bad.why;
        EXPECT_TRUE(network.others().empty()) << bad.why;
        EXPECT_FALSE(network.workedElsewhere("W1AW")) << bad.why;
        // Refused records are not written to disk; otherwise they would be read and counted again
        // at the next start.
        EXPECT_FALSE(dir.exists("TEST.NET")) << bad.why;
        EXPECT_NE(s.screen().rowText(13).find("Network: refused 1"), std::string::npos)
            << bad.why << ": " << s.screen().rowText(13);
        // The whole screen is searched, not just the message row, since a refusal must not repeat
        // the record's raw bytes anywhere. The cast is needed where char is signed: there a byte
        // such as 0xC3 is negative and would never compare greater than 0x7e.
        for (int row = 1; row <= kScreenRows; ++row)
            for (char c : s.screen().rowText(row))
                ASSERT_FALSE(c == '\x1b' || static_cast<unsigned char>(c) > 0x7e) << bad.why;
    }
}

TEST(StationNetwork, ADamagedSideFileLineIsLeftOutAndTheRestKept) {
    TempDir dir;
    // A line is a stream sequence, a blank and the payload as it was received. The middle line has
    // no such form, so it is counted as refused and the reading goes on with the next one.
    dir.write("TEST.NET", "1 " + payload("MULT", 1, "W1AW") + "\r\nrubbish\r\n3 " +
                              payload("MULT", 2, "N2BB") + "\r\n");
    ScriptedConsole s;
    ScriptedNetwork link;
    StationNetwork network(s.console, realFileSystem(), link, "TEST", "TEST", "RUN");
    EXPECT_EQ(network.refused(), 1u);
    EXPECT_TRUE(network.workedElsewhere("W1AW"));
    EXPECT_TRUE(network.workedElsewhere("N2BB"));
    QsoLog own;
    network.start(own, 1, 12);
    // The position comes from the last good line, sequence 3, and the damaged line before it does
    // not hold it back.
    EXPECT_EQ(link.startedAfter, 3u);
}

// Hands the program the test's scripted network.
struct ForwardingLink : NetworkLink {
    // The program owns its link through a unique_ptr, while the test has to fill the scripted
    // network beforehand and look into it afterwards. This wrapper can be given away because it
    // only refers to the target, which therefore has to outlive the program's use of it.
    explicit ForwardingLink(ScriptedNetwork& to) : target(to) {}
    void start(std::uint64_t sequence) override { target.start(sequence); }
    void publish(OutgoingRecord record) override { target.publish(std::move(record)); }
    void claimSerial(std::uint64_t above) override { target.claimSerial(above); }
    NetworkNews take() override { return target.take(); }
    ScriptedNetwork& target;
};

TEST(StationNetwork, AContactAnotherNodeLoggedIsADupeHereAndOwnContactsGoOut) {
    testing::ContestRun r;
    ScriptedNetwork link;
    // Delivered before the program runs, so the record is waiting when the program first takes
    // news from the network.
    link.deliver(payload("MULT", 1, "W1AW"), "MULT-1");
    std::string stationLog;
    r.options.networkNode = "RUN";
    r.options.makeNetwork = [&](const std::string& name) {
        stationLog = name;
        return std::unique_ptr<NetworkLink>(std::make_unique<ForwardingLink>(link));
    };
    bool sawDupe = false;
    // The flag stays set once DUPE has been shown, as later screens no longer carry the word.
    r.watch = [&](const ScreenModel& screen) { sawDupe |= screen.text(13, 32, 4) == "DUPE"; };
    // The first w1aw is only looked up with F1 and then cleared with escape. At that moment the
    // node's own log is empty, so the answer can come only from MULT's contact.
    r.run("TEST 6", std::string(testing::kNewLogSetup) + "w1aw<f1><wait 600><esc>" +
                        "1 a k1abc 11 ct<ret>y<wait 100>"
                        "2 a w1aw 22 ema<ret>y<wait 100>");
    ASSERT_EQ(r.commits.size(), 2u) << r.dump();
    EXPECT_TRUE(sawDupe);  // F1 asks the station's contacts too
    EXPECT_EQ(stationLog, "TEST");
    ASSERT_EQ(link.published.size(), 2u);
    EXPECT_EQ(link.published[0].id, "RUN-1");
    EXPECT_EQ(link.published[1].payload.substr(0, 20), "LOGVANE1 TEST RUN 2 ");
    EXPECT_EQ(r.text(1, 12, 11), "NET 2 nodes") << r.dump();
    // The second contact was worked by the other node: the station counts it once. The own
    // state file counts the node's own log, where it is no duplicate.
    EXPECT_EQ(r.text(7, 58, 20), "Valid QSOs:        2") << r.dump();
    EXPECT_EQ(r.commits.back().state.substr(0, 6), "3,2,2,");
    EXPECT_TRUE(r.dir.exists("TEST.NET"));
}

// N2BB arrives from MULT and is deleted again before this node works it. The two valid contacts
// are therefore MULT's W1AW and this node's own N2BB.
TEST(StationNetwork, AnotherNodesDeletionTakesItsContactOutOfTheStationsCounts) {
    testing::ContestRun r;
    ScriptedNetwork link;
    link.deliver(payload("MULT", 1, "W1AW"), "MULT-1");
    link.deliver(payload("MULT", 2, "N2BB"), "MULT-2");
    link.deliver(networkDeletePayload("TEST", "MULT", 2), "MULT-2-x.1");
    r.options.networkNode = "RUN";
    r.options.makeNetwork = [&](const std::string&) {
        return std::unique_ptr<NetworkLink>(std::make_unique<ForwardingLink>(link));
    };
    bool sawDupe = false;
    r.watch = [&](const ScreenModel& screen) { sawDupe |= screen.text(13, 32, 4) == "DUPE"; };
    r.run("TEST 6", std::string(testing::kNewLogSetup) + "1 a n2bb 11 ct<ret>y<wait 100>");
    ASSERT_EQ(r.commits.size(), 1u) << r.dump();
    EXPECT_FALSE(sawDupe);  // the other node's N2BB is gone
    EXPECT_EQ(r.text(7, 58, 20), "Valid QSOs:        2") << r.dump();
}

TEST(StationNetwork, ASavedEditAndDeletionOfTheProgramReachTheStation) {
    testing::ContestRun r;
    ScriptedNetwork link;
    r.options.networkNode = "RUN";
    r.options.makeNetwork = [&](const std::string&) {
        return std::unique_ptr<NetworkLink>(std::make_unique<ForwardingLink>(link));
    };
    // Five backspaces remove "11 ct", the end of the first entry, and "73 ct" is typed in its
    // place. The last contact is then deleted, so N0AX takes number 2.
    r.run("TEST 6", std::string(testing::kNewLogSetup) +
                        "1 a k1abc 11 ct<ret>y<wait 100>"
                        "2 a w1aw 22 ema<ret>y<wait 100>"
                        "<up><up><ret><bs><bs><bs><bs><bs>73 ct<ret>y<wait 100>"  // the first
                        "<up><del>y<wait 100>"                                    // the last
                        "3 a n0ax 33 co<ret>y<wait 100>");
    ASSERT_EQ(r.changes.size(), 2u) << r.dump();
    // Each as id, kind and call: the edit carries the contact as it is now.
    std::vector<std::string> sent;
    for (const OutgoingRecord& record : link.published) {
        const std::optional<NetworkRecord> read = readNetworkPayload(record.payload, "TEST");
        ASSERT_TRUE(read) << record.payload;
        // The names are picked by the numeric value of the change, so their order has to follow
        // that of the enumeration.
        const char* kinds[] = {"contact", "edit", "delete"};
        // Six characters are enough to tell the ids apart: a plain RUN-1 has five and stays whole,
        // while an extended one is cut right after its second dash, which drops the part that
        // varies. A deletion carries no contact, so its call and check are empty and two blanks
        // end the text.
        sent.push_back(record.id.substr(0, 6) + " " + kinds[static_cast<int>(read->change)] + " " +
                       trim(read->record.callsign()) + " " + trim(read->record.check()));
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"RUN-1 contact K1ABC 11", "RUN-2 contact W1AW 22",
                                              "RUN-1- edit K1ABC 73", "RUN-2- delete  ",
                                              "RUN-2- contact N0AX 33"}));
}

}  // namespace
}  // namespace logvane
