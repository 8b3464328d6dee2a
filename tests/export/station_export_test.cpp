// The export of a networked log: this node's own log, and beside it the other nodes' contacts
// as the station's stream gave them (edits and deletions applied), make the station's log.
#include <gtest/gtest.h>

#include "export_fixture.h"
#include "storage/network_file.h"

namespace logvane {
namespace {

using testing::logBytes;
using testing::logLine;
using testing::makeRecord;
using testing::runExportWith;
using testing::TempDir;

// Two nodes of a multi-operator station, K9OP: RUN (this log) and MULT. MULT's third contact
// was deleted and another logged in its place; its first was edited; its second is a call RUN
// had logged already.
void writeStation(const TempDir& dir) {
    // Three contacts and no TEST.SNT: the serials RUN sent are then the line positions 1, 2 and 3.
    // The 0005, 0007 and 0012 in the lines are the numbers received.
    dir.write("TEST", logBytes({logLine("*14", "+2100", "2100", "0005", "A", "K1ABC", "71", "CT"),
                                logLine("", "", "2103", "0007", "B", "W9XYZ", "88", "IL"),
                                logLine("", "", "2110", "0012", "A", "N5DX", "66", "NTX")}));
    // These totals are RUN's alone: 3 valid contacts in 3 sections make 3 x 2 x 3 = 18. The
    // station's score of 50 has to come from counting both nodes' contacts, not from here. The
    // call, precedence, check and section are the exchange sent in each QSO line, for MULT's
    // contacts too.
    dir.write("TEST.DAT", "4,3,3,18,\"K9OP\",\"M\",\"55\",\"IL\"\r\n");
    auto contact = [](std::string_view band, std::string_view mark, std::string_view utc,
                      std::string_view number, std::string_view precedence, std::string_view call,
                      std::string_view check, std::string_view section) {
        return makeRecord(band, mark, utc, number, precedence, call, check, section);
    };
    // The number after the node name says which of MULT's contacts a record is about, so the edit
    // replaces contact 1 and the deletion frees 3 for VE3ZZ. What remains is W1AW in ME, K1ABC and
    // VE3ZZ. An empty band means the same band as before on the same node: W9XYZ at 2103 stays on
    // RUN's 14 MHz although MULT was on 7 MHz at 2101.
    const std::vector<std::string> stream = {
        networkPayload("TEST", "MULT", 1,
                       contact("*7", "+2101", "2101", "0003", "Q", "W1AW", "55", "CT")),
        "-",  // RUN's own first contact came back
        networkPayload("TEST", "MULT", 2,
                       contact("", "", "2104", "0009", "A", "K1ABC", "71", "CT")),
        networkEditPayload("TEST", "MULT", 1,
                           contact("*7", "+2101", "2101", "0003", "Q", "W1AW", "55", "ME")),
        networkPayload("TEST", "MULT", 3, contact("", "", "2105", "0010", "U", "N0AX", "33", "MN")),
        networkDeletePayload("TEST", "MULT", 3),
        networkPayload("TEST", "MULT", 3,
                       contact("", "", "2112", "0015", "A", "VE3ZZ", "44", "ON")),
        "LOGVANE1 TEST MULT 4 a damaged record",
    };
    std::string side;
    // Each line starts with its place in the stream, counted from 1. The "-" takes up place 2, so
    // the numbers run on without a gap.
    for (std::size_t i = 0; i < stream.size(); ++i)
        side += std::to_string(i + 1) + " " + stream[i] + "\r\n";
    dir.write("TEST.NET", side);
    // The node name labels this log's own contacts as RUN in the tables. The power and the
    // operator calls reach the Cabrillo header as CATEGORY-POWER and OPERATORS.
    dir.write("logvane.toml",
              "[network]\nservers = [\"nats://127.0.0.1:4222\"]\nnode = \"RUN\"\n"
              "[station]\npower = \"HIGH\"\noperator_calls = [\"K9OP\", \"N9AA\"]\n");
}

// Splits text at each ending and drops the ending. Blank lines in the middle stay as empty
// strings, but an ending at the very end adds no empty last line: "a\n\nb\n" gives "a", "" and
// "b". The ending must not be empty, or the position would never move on.
std::vector<std::string> lines(const std::string& text, std::string_view ending = "\n") {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find(ending, at);
        // A last line without an ending is still returned, cut at the end of the text.
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + ending.size();
    }
    return out;
}

TEST(StationExport, CabrilloWritesEveryNodesContactsInTimeOrderWithTheirOwnSerials) {
    TempDir dir;
    writeStation(dir);
    const auto run = runExportWith({"cabrillo", "TEST", "--start", "2026-11-07", "--mode", "CW"});
    EXPECT_EQ(run.status, 0) << run.err;
    // A damaged line is reported on the error stream but does not fail the export: the status
    // above is still 0.
    EXPECT_EQ(run.err, "logvane-export: TEST.NET: 1 damaged line(s) left out\n");
    // K1ABC was worked by both nodes, so 6 contacts give 5 valid ones, in CT, IL, NTX, ME and ON:
    // 5 x 2 x 5 = 50. Without the edit W1AW would stay in CT and the score would be 40. The
    // duplicate at 2104 is still written. Each node counts its own serials, so 1, 2 and 3 appear
    // twice in the list.
    EXPECT_EQ(lines(run.out, "\r\n"),
              (std::vector<std::string>{
                  "START-OF-LOG: 3.0",
                  "CONTEST: ARRL-SS-CW",
                  "CALLSIGN: K9OP",
                  "LOCATION: IL",
                  "CATEGORY-OPERATOR: MULTI-OP",
                  "CATEGORY-ASSISTED: ASSISTED",
                  "CATEGORY-BAND: ALL",
                  "CATEGORY-MODE: CW",
                  "CATEGORY-POWER: HIGH",
                  "CATEGORY-TRANSMITTER: ONE",
                  "CLAIMED-SCORE: 50",
                  "OPERATORS: K9OP N9AA",
                  "CREATED-BY: logvane-export " LOGVANE_VERSION,
                  "QSO: 14000 CW 2026-11-07 2100 K9OP          1 M 55 IL  K1ABC         5 A 71 CT",
                  "QSO:  7000 CW 2026-11-07 2101 K9OP          1 M 55 IL  W1AW          3 Q 55 ME",
                  "QSO: 14000 CW 2026-11-07 2103 K9OP          2 M 55 IL  W9XYZ         7 B 88 IL",
                  "QSO:  7000 CW 2026-11-07 2104 K9OP          2 M 55 IL  K1ABC         9 A 71 CT",
                  "QSO: 14000 CW 2026-11-07 2110 K9OP          3 M 55 IL  N5DX         12 A 66 NTX",
                  "QSO:  7000 CW 2026-11-07 2112 K9OP          3 M 55 IL  VE3ZZ        15 A 44 ON",
                  "END-OF-LOG:",
              }));
}

TEST(StationExport, SummaryAndCheckCountTheStationAndCheckNamesEverySerialSentTwice) {
    TempDir dir;
    writeStation(dir);
    const auto summary = runExportWith({"summary", "TEST", "--start", "2026-11-07"});
    EXPECT_EQ(summary.status, 0) << summary.err;
    std::vector<std::string> top = lines(summary.out);
    // Keeps the text down to the first run; what follows is not compared here. If the output were
    // shorter, the resize would pad it with empty lines and the comparison would fail cleanly.
    top.resize(14);
    // The duplicate is charged to the node that worked the call later: RUN had K1ABC at 2100 and
    // MULT at 2104, so MULT has 2 valid contacts of 3.
    EXPECT_EQ(top, (std::vector<std::string>{
                       "Log TEST: ARRL Sweepstakes from 2026-11-07 2100 to 2026-11-09 0300 UTC",
                       "",
                       "Contacts           6",
                       "Duplicates         1",
                       "Valid contacts     5",
                       "Multipliers        5",
                       "Score             50",
                       "",
                       "Nodes",
                       "  RUN            3 contacts      3 valid",
                       "  MULT           3 contacts      2 valid",
                       "",
                       "Runs",
                       // MULT's "+" while RUN was on starts no run of the station.
                       "   1  2026-11-07 2100 to 2026-11-07 2112   0:12      6 contacts, no \"-\" "
                       "mark at its end",
                   }));

    const auto check = runExportWith({"check", "TEST", "--start", "2026-11-07"});
    // The same log that exports with status 0 gives 1 here, because check has something to name.
    EXPECT_EQ(check.status, 1);
    // The finding is placed at the later of the two contacts and points back to the earlier one.
    // Serial 1 went out from RUN at 2100 and from MULT at 2101, so MULT's line is named first and
    // RUN's K1ABC after it.
    EXPECT_EQ(lines(check.out),
              (std::vector<std::string>{
                  "node MULT line 1: serial 1 was sent twice: also at line 1 (K1ABC)",
                  "node MULT line 2: serial 2 was sent twice: also at line 2 (W9XYZ)",
                  "node MULT line 3: serial 3 was sent twice: also at line 3 (N5DX)",
              }));
}

TEST(StationExport, TheReportCountsTheContactsPerNode) {
    TempDir dir;
    writeStation(dir);
    const auto run = runExportWith({"report", "TEST", "--start", "2026-11-07", "-o", "TEST.html"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string page = dir.read("TEST.html");
    // The large figure counts the duplicate too: 6 contacts, of which 1 is a dupe.
    EXPECT_NE(page.find("<dd id=\"contacts\">6 <small>1 dupes</small></dd>"), std::string::npos);
    // The cells are contacts, valid contacts, share of the station's contacts, and the times of
    // the first and last one. 3 of 6 is 50%.
    EXPECT_NE(page.find("<tr><th>RUN</th><td>3</td><td>3</td><td>50%</td><td>2026-11-07 2100</td>"
                        "<td>2026-11-07 2110</td></tr>"),
              std::string::npos);
    EXPECT_NE(page.find("<tr><th>MULT</th><td>3</td><td>2</td><td>50%</td><td>2026-11-07 2101</td>"
                        "<td>2026-11-07 2112</td></tr>"),
              std::string::npos);
    // Without the side file the log is the node's own, and the page has no nodes.
    std::filesystem::remove(dir.path() / "TEST.NET");
    // The page must have been written before it is read below, so a failed run ends the test here.
    ASSERT_EQ(runExportWith({"report", "TEST", "--start", "2026-11-07", "-o", "OWN.html"}).status,
              0);
    EXPECT_EQ(dir.read("OWN.html").find("id=\"nodes\""), std::string::npos);
}

TEST(StationExport, TheSerialsOfTheStationsSharedSequenceAreWrittenAndOneSentTwiceIsNamed) {
    TempDir dir;
    writeStation(dir);
    // RUN was sent 1, 3 and 5 by the station's server; MULT 2, 4 and, while the server was
    // away, 5 again.
    dir.write("TEST.SNT", "0001,0001,C\r\n0002,0003,C\r\n0003,0005,U\r\n");
    auto contact = [](std::string_view band, std::string_view mark, std::string_view utc,
                      std::string_view number, std::string_view call, std::string_view section) {
        return makeRecord(band, mark, utc, number, "A", call, "71", section);
    };
    // Replaces the stream from writeStation. The last argument is the serial MULT sent, and the
    // edit of contact 2 repeats its 4: K2AB takes the place of K2AA under the same serial.
    dir.write(
        "TEST.NET",
        "1 " +
            networkPayload("TEST", "MULT", 1, contact("*7", "+2101", "2101", "0003", "W1AW", "ME"),
                           2) +
            "\r\n2 " +
            networkPayload("TEST", "MULT", 2, contact("", "", "2104", "0009", "K2AA", "WNY"), 4) +
            "\r\n3 " +
            networkEditPayload("TEST", "MULT", 2, contact("", "", "2104", "0009", "K2AB", "WNY"),
                               4) +
            "\r\n4 " +
            networkPayload("TEST", "MULT", 3, contact("", "", "2112", "0015", "VE3ZZ", "ON"), 5) +
            "\r\n");
    const auto cabrillo =
        runExportWith({"cabrillo", "TEST", "--start", "2026-11-07", "--mode", "CW"});
    EXPECT_EQ(cabrillo.status, 0) << cabrillo.err;
    std::vector<std::string> serials;
    // Cuts two columns out of each QSO line: four characters at 41 hold the serial sent, six at 55
    // the start of the call worked. Both offsets depend on the line layout and must move with it.
    for (const std::string& line : lines(cabrillo.out, "\r\n"))
        if (line.starts_with("QSO:")) serials.push_back(line.substr(41, 4) + line.substr(55, 6));
    // The shared serials rise in time order across the nodes. 5 comes twice, for N5DX at 2110 and
    // VE3ZZ at 2112, because the export writes what was sent and does not renumber.
    EXPECT_EQ(serials, (std::vector<std::string>{"   1K1ABC ", "   2W1AW  ", "   3W9XYZ ",
                                                 "   4K2AB  ", "   5N5DX  ", "   5VE3ZZ "}));
    const auto check = runExportWith({"check", "TEST", "--start", "2026-11-07"});
    // Only 5 is named now. With the shared sequence the nodes' line numbers still coincide, but
    // serials 1 to 4 were each sent once.
    EXPECT_EQ(lines(check.out), (std::vector<std::string>{"node MULT line 3: serial 5 was sent "
                                                          "twice: also at line 3 (N5DX)"}));
}

// Each contact counts for the operator its node named when it was logged (this log's in
// TEST.SNT, the other nodes' before their records in TEST.NET); a contact without one counts
// under its node. A station whose nodes named nobody has the pages it always had.
TEST(StationExport, SummaryAndReportCountTheContactsPerOperator) {
    TempDir dir;
    writeStation(dir);
    // Taken before any contact names an operator. logvane.toml already lists operator_calls, so
    // their absence below shows that the list alone does not bring up the operator tables.
    const auto before = runExportWith({"summary", "TEST", "--start", "2026-11-07"});
    ASSERT_EQ(runExportWith({"report", "TEST", "--start", "2026-11-07", "-o", "A.html"}).status, 0);
    EXPECT_EQ(before.out.find("Operators"), std::string::npos);
    EXPECT_EQ(dir.read("A.html").find("Operator"), std::string::npos);

    // RUN's first two by N9AA, its third by nobody named; MULT's first (and its edit) and its
    // third by K9OP, its second by nobody named.
    dir.write("TEST.SNT", "0001,0001,C,N9AA\r\n0002,0002,C,N9AA\r\n0003,0003,C\r\n");
    auto contact = [](std::string_view band, std::string_view mark, std::string_view utc,
                      std::string_view number, std::string_view call, std::string_view section) {
        return makeRecord(band, mark, utc, number, "A", call, "71", section);
    };
    dir.write(
        "TEST.NET",
        "1 @K9OP " +
            networkPayload("TEST", "MULT", 1,
                           contact("*7", "+2101", "2101", "0003", "W1AW", "CT")) +
            "\r\n2 " +
            networkPayload("TEST", "MULT", 2, contact("", "", "2104", "0009", "K1ABC", "CT")) +
            "\r\n3 @K9OP " +
            networkEditPayload("TEST", "MULT", 1,
                               contact("*7", "+2101", "2101", "0003", "W1AW", "ME")) +
            "\r\n4 @K9OP " +
            networkPayload("TEST", "MULT", 3, contact("", "", "2112", "0015", "VE3ZZ", "ON")) +
            "\r\n5 @k9op " +  // no call sign: the line is damaged
            networkPayload("TEST", "MULT", 4, contact("", "", "2113", "0016", "W5XX", "STX")) +
            "\r\n");
    const auto summary = runExportWith({"summary", "TEST", "--start", "2026-11-07"});
    EXPECT_EQ(summary.status, 0) << summary.err;
    // The line with the lower-case call is left out whole: W5XX is not counted under MULT as a
    // contact without an operator, and the total stays 6.
    EXPECT_EQ(summary.err, "logvane-export: TEST.NET: 1 damaged line(s) left out\n");
    std::vector<std::string> top = lines(summary.out);
    // 19 lines reach down to the "Runs" heading. The resize also makes sure that skipping the
    // first 8, the title, the totals and the blank lines around them, stays inside the vector.
    top.resize(19);
    // The operator rows share out the same 6 contacts and 5 valid ones as the node rows. MULT's
    // contact without a name is K1ABC, the duplicate, hence 0 valid.
    EXPECT_EQ(std::vector<std::string>(top.begin() + 8, top.end()),
              (std::vector<std::string>{
                  "Nodes",
                  "  RUN            3 contacts      3 valid",
                  "  MULT           3 contacts      2 valid",
                  "",
                  "Operators",
                  "  N9AA           2 contacts      2 valid",
                  "  K9OP           2 contacts      2 valid",
                  "  RUN            1 contacts      1 valid, no operator named",
                  "  MULT           1 contacts      0 valid, no operator named",
                  "",
                  "Runs",
              }));

    ASSERT_EQ(runExportWith({"report", "TEST", "--start", "2026-11-07", "-o", "B.html"}).status, 0);
    const std::string page = dir.read("B.html");
    // Shares are rounded to whole percents of the 6 contacts: 2 of 6 is 33%, 1 of 6 is 17%. The
    // two rows without an operator are compared only up to the share, not their times.
    for (const char* row : {
             "<tr><th>N9AA</th><td>2</td><td>2</td><td>33%</td><td>2026-11-07 2100</td>"
             "<td>2026-11-07 2103</td></tr>",
             "<tr><th>K9OP</th><td>2</td><td>2</td><td>33%</td><td>2026-11-07 2101</td>"
             "<td>2026-11-07 2112</td></tr>",
             "<tr><th>none named (RUN)</th><td>1</td><td>1</td><td>17%</td>",
             "<tr><th>none named (MULT)</th><td>1</td><td>0</td><td>17%</td>",
         })
        EXPECT_NE(page.find(row), std::string::npos) << row;
    EXPECT_EQ(page.find("carry no operator"), std::string::npos);
}

}  // namespace
}  // namespace logvane
