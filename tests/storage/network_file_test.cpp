// The station's records as data: the payload, and the side file read back as the running node
// and the exporter read it.
#include "storage/network_file.h"

#include <gtest/gtest.h>

#include "storage/log_file.h"
#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::TempDir;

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

std::string payload(const std::string& node, std::size_t n, const std::string& call) {
    return networkPayload("TEST", node, n, contact(call, std::to_string(n)));
}

TEST(NetworkFile, APayloadReadsBackAsTheRecordItCarries) {
    const std::string payload = networkPayload("TEST", "MULT", 12, contact("W1AW", "7"));
    // The payload is the tag, the log's name, the node, the record's number at that node and the
    // log line, with no line end; the side file adds that itself.
    EXPECT_EQ(payload, "LOGVANE1 TEST MULT 12 " + formatLogLine(contact("W1AW", "7")));
    const std::optional<NetworkRecord> read = readNetworkPayload(payload, "TEST");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->node, "MULT");
    EXPECT_EQ(read->number, 12u);
    EXPECT_EQ(read->record, contact("W1AW", "7"));
    // A payload names the log it belongs to, and one for another log gives no record even though
    // it is otherwise well formed.
    EXPECT_FALSE(readNetworkPayload(payload, "OTHER"));
    // The folder is dropped, the letters are put in capitals, and the dash and the dot fall out:
    // "logs/k9-xx.log" gives "k9-xx.log" and then "K9XXLOG". The name is one blank-separated word
    // of the payload.
    EXPECT_EQ(stationLogName("logs/k9-xx.log"), "K9XXLOG");
}

TEST(NetworkFile, TheSideFileGivesEachRecordOnceInItsPlaceTheLaterReplacingTheEarlier) {
    TempDir dir;
    auto line = [](int sequence, const std::string& node, int n, const std::string& call) {
        return std::to_string(sequence) + " " +
               networkPayload("TEST", node, static_cast<std::size_t>(n), contact(call, "1")) +
               "\r\n";
    };
    dir.write("TEST.NET", line(1, "MULT", 1, "W1AW") + line(2, "S2", 1, "K1ABC") + "rubbish\r\n" +
                              line(2, "S2", 2, "N2BB") +                // out of order
                              line(4, "MULT", 1, "W1AX") + "5 -\r\n" +  // its own
                              line(6, "MULT", 2, "K2CC") + line(7, "MULT", 3, "K3DD") + "8 " +
                              networkEditPayload("TEST", "S2", 1, contact("K1ABD", "1")) +
                              "\r\n8 -\r\n" +  // out of order
                              "9 " + networkDeletePayload("TEST", "MULT", 3) + "\r\n10 -\r\n");
    const NetworkFileRead read = readNetworkFile(realFileSystem(), "TEST", "TEST");
    EXPECT_FALSE(read.missing);
    // Marks for the node's own records count too: the last line, "10 -", carries no record but
    // moves the point reached.
    EXPECT_EQ(read.reached, 10u);
    // The three are "rubbish", the second 2 and the second 8. Each is skipped by itself, and the
    // lines after it are still read.
    EXPECT_EQ(read.damaged, 3u);
    // What remains is MULT 1, S2 1 and MULT 2, in the order in which they first came: a replaced
    // or edited record keeps its place and does not move to the end.
    ASSERT_EQ(read.others.records().size(), 3u);
    EXPECT_EQ(trim(read.others.records()[0].record.callsign()), "W1AX");
    EXPECT_EQ(read.others.records()[1].node, "S2");
    EXPECT_EQ(trim(read.others.records()[1].record.callsign()), "K1ABD");
    EXPECT_EQ(read.others.records()[2].number, 2u);

    // A side file that does not exist is reported as missing, so a caller can tell it from one
    // that is there but holds no records.
    EXPECT_TRUE(readNetworkFile(realFileSystem(), "NONE", "NONE").missing);
}

TEST(NetworkFile, OwnMarksKeepWhatTheStreamHoldsOfTheNodesOwnRecordsOldMarksStillRead) {
    TempDir dir;
    // Each mark as the node writes it, in a folder of its own.
    auto mark = [](std::uint64_t sequence, const NetworkRecord& record) {
        // The mark is written to X.NET by relative name, so it lands in this scratch folder, which
        // is gone again when the lambda returns and before TEST.NET is written and read.
        TempDir scratch;
        EXPECT_FALSE(appendNetworkMark(realFileSystem(), "X", sequence, record));
        return scratch.read("X.NET");
    };
    auto own = [](std::size_t number, QsoRecord record,
                  NetworkChange change = NetworkChange::kContact) {
        NetworkRecord r;
        r.node = "RUN";
        r.number = number;
        r.record = std::move(record);
        r.change = change;
        return r;
    };
    const NetworkRecord first = own(1, contact("K1ABC", "1"));
    const NetworkRecord edited = own(1, contact("K1ABD", "1"), NetworkChange::kEdit);
    const NetworkRecord deleted = own(3, {}, NetworkChange::kDelete);
    const std::string firstMark = mark(2, first);
    EXPECT_EQ(firstMark.substr(0, 6), "2 - 1 ");
    // Six characters of "2 - 1 ", 16 of hash and 2 of line end make 24. The mark holds a hash of
    // the record and not the record itself.
    EXPECT_EQ(firstMark.size(), 6 + 16 + 2u);
    // A deleted record has nothing to hash, so the word DELETE stands where the hash would be.
    EXPECT_EQ(mark(9, deleted), "9 - 3 DELETE\r\n");
    // Record 1 is marked at 2 and again at 5 after its edit; record 3 is marked at 4 and deleted
    // at 9. Record 2 appears only in lines that are refused. The bare "1 -" is the old mark, which
    // names no record but is not damage.
    dir.write("TEST.NET", "1 -\r\n" + firstMark + "3 " + payload("MULT", 1, "W1AW") + "\r\n" +
                              mark(4, own(3, contact("N2BB", "3"))) + mark(5, edited) +
                              "6 - 2\r\n" +                   // no state
                              "7 - 2 12345\r\n" +             // a hash cut short
                              "8 - x 0123456789abcdef\r\n" +  // no number
                              "4 - 2 0123456789abcdef\r\n" +  // out of order
                              mark(9, deleted));
    const NetworkFileRead read = readNetworkFile(realFileSystem(), "TEST", "TEST");
    EXPECT_EQ(read.reached, 9u);
    EXPECT_EQ(read.damaged, 4u);
    EXPECT_EQ(read.others.records().size(), 1u);
    using State = HeldRecord::State;
    // Entry i stands for the node's record i + 1, so the list runs up to the highest number
    // marked, 3, and has an entry for record 2 although no good mark tells of it.
    ASSERT_EQ(read.own.size(), 3u);
    // The later mark wins, and an edit leaves the record in the same state as a first contact,
    // with the hash of its new content.
    EXPECT_EQ(read.own[0], (HeldRecord{State::kContact, networkRecordHash(edited.record)}));
    EXPECT_EQ(read.own[1].state, State::kUnknown);
    EXPECT_EQ(read.own[2].state, State::kDeleted);
    // Unless the two hashes differ, the check on the first entry could not tell the edit's mark
    // from the one it replaced.
    EXPECT_NE(networkRecordHash(first.record), networkRecordHash(edited.record));
}

TEST(NetworkFile, ASideFileCutAtAnyLengthReadsTheWholeLinesBeforeTheCut) {
    TempDir dir;
    std::string bytes;
    for (int i = 1; i <= 3; ++i)
        bytes += std::to_string(i) + " " +
                 networkPayload("TEST", "MULT", static_cast<std::size_t>(i),
                                contact("W" + std::to_string(i) + "AW", "1")) +
                 "\r\n";
    // The three lines are equally long because number and call keep their length from one to the
    // next, so a plain division finds the line boundaries.
    const std::size_t lineLength = bytes.size() / 3;
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        dir.write("TEST.NET", bytes.substr(0, cut));
        const NetworkFileRead read = readNetworkFile(realFileSystem(), "TEST", "TEST");
        // A line cut inside its payload is refused; one cut only in its line end is whole.
        const std::size_t inLast = cut % lineLength;
        // With lines of length L, a cut at L + 5 leaves one record. At 2L - 2 the second payload
        // is complete and only its line end is gone, so the comparison adds one and two are
        // expected.
        EXPECT_EQ(read.others.records().size(), cut / lineLength + (inLast >= lineLength - 2))
            << cut;
        // A cut exactly between two lines leaves no remainder, and one that takes only line-end
        // bytes does no harm; a cut anywhere else leaves a single broken line at the end.
        EXPECT_EQ(read.damaged, inLast > 0 && inLast < lineLength - 2 ? 1u : 0u) << cut;
    }
}

// A record that came with its operator's call keeps it in the side file; a record without one
// (from a node that names none, or from an older version) reads as it always did.
TEST(NetworkFile, TheOperatorsCallIsKeptBeforeThePayloadAndReadBack) {
    TempDir dir;
    const std::string first = networkPayload("TEST", "MULT", 1, contact("W1AW", "1"));
    // The last argument is the serial. It travels inside the payload, so it comes back as 7 below
    // although the side file's line has nothing extra before this payload.
    const std::string second = networkPayload("TEST", "MULT", 2, contact("K1ABC", "2"), 7);
    ASSERT_FALSE(appendNetworkLine(realFileSystem(), "TEST", 1, first, "N2BB"));
    ASSERT_FALSE(appendNetworkLine(realFileSystem(), "TEST", 2, second));
    EXPECT_EQ(dir.read("TEST.NET"), "1 @N2BB " + first + "\r\n2 " + second + "\r\n");
    const std::string third = networkPayload("TEST", "MULT", 3, contact("N5DX", "3"));
    struct Case {
        std::string line;
        bool damaged;
    };
    const Case cases[] = {
        {"3 @VE3/N2BB " + third, false},
        {"3 @n2bb " + third, true},       // not as this program writes a call
        {"3 @ " + third, true},           // no call
        {"3 @N2BB" + third, true},        // no blank after it
        {"3 @N2BB", true},                // no payload
        {"3 @N2BB @K9OP " + third, true}  // one call only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Two good lines go before the one under test, so a refused third line must leave exactly
        // these two records, the first with its operator's call and the second with an empty one.
        dir.write("TEST.NET", "1 @N2BB " + first + "\r\n2 " + second + "\r\n" + c.line + "\r\n");
        const NetworkFileRead read = readNetworkFile(realFileSystem(), "TEST", "TEST");
        EXPECT_EQ(read.damaged, c.damaged ? 1u : 0u);
        ASSERT_EQ(read.others.records().size(), c.damaged ? 2u : 3u);
        EXPECT_EQ(read.others.records()[0].operatorCall, "N2BB");
        EXPECT_EQ(read.others.records()[1].operatorCall, "");
        EXPECT_EQ(read.others.records()[1].serial, 7u);
        if (!c.damaged) {
            EXPECT_EQ(read.others.records()[2].operatorCall, "VE3/N2BB");
        }
    }
}

}  // namespace
}  // namespace logvane
