// Whole Cabrillo files, byte for byte, from small logs that each hold one thing a real log
// meets: a band change, a resumed run, a duplicate, a day change, a 2400 stamp.
#include "export/cabrillo.h"

#include <gtest/gtest.h>

#include "export_fixture.h"

namespace logvane {
namespace {

using testing::ExportRun;
using testing::logBytes;
using testing::logLine;
using testing::runExportWith;
using testing::TempDir;

// The expected file for a CW log with precedence B and no optional tags; only the score and the
// contacts vary. The kCases rows must therefore keep K9OP, B and IL in their state text.
// LOGVANE_VERSION has to be a string literal, since it is joined to its neighbours at compile
// time.
std::string cabrilloFile(long long score, const std::vector<std::string>& qsos) {
    std::string file =
        "START-OF-LOG: 3.0\r\n"
        "CONTEST: ARRL-SS-CW\r\n"
        "CALLSIGN: K9OP\r\n"
        "LOCATION: IL\r\n"
        "CATEGORY-OPERATOR: SINGLE-OP\r\n"
        "CATEGORY-ASSISTED: NON-ASSISTED\r\n"
        "CATEGORY-BAND: ALL\r\n"
        "CATEGORY-MODE: CW\r\n"
        "CATEGORY-POWER: HIGH\r\n"
        "CATEGORY-TRANSMITTER: ONE\r\n"
        "CLAIMED-SCORE: " +
        std::to_string(score) +
        "\r\n"
        "OPERATORS: K9OP\r\n"
        "CREATED-BY: logvane-export " LOGVANE_VERSION "\r\n";
    // Every line ends in CRLF, the last one included, and the contacts stay in log order.
    for (const std::string& qso : qsos) file += qso + "\r\n";
    return file + "END-OF-LOG:\r\n";
}

// The state text is without its line end, which the test adds. The score is what the log lines
// give, even where the state claims another. An empty stderrText means the run must be silent.
struct CabrilloCase {
    const char* name;
    std::vector<std::string> lines;
    const char* state;
    long long score;
    std::vector<std::string> qsos;
    const char* stderrText;
};

// The score is 2 x valid contacts x multipliers: three contacts in three sections give 18. In the
// duplicate row the second K1ABC still takes serial 2 but does not count, so two contacts and two
// sections give 8. An empty band field keeps the band of the last mark. In the last row the state
// claims 4 and the lines give 2 x 2 x 2 = 8, so 8 is exported with a warning.
const CabrilloCase kCases[] = {
    {"one band change",
     {logLine("*3.5", "+2130", "2130", "0123", "A", "K1ABC", "72", "CT"),
      logLine("", "", "2131", "0045", "B", "W2XYZ", "88", "ENY"),
      logLine("*14", "", "2140", "0007", "Q", "N5KO", "65", "STX")},
     "4,3,3,18,\"K9OP\",\"B\",\"55\",\"IL\"",
     18,
     {"QSO:  3500 CW 2026-11-07 2130 K9OP          1 B 55 IL  K1ABC       123 A 72 CT",
      "QSO:  3500 CW 2026-11-07 2131 K9OP          2 B 55 IL  W2XYZ        45 B 88 ENY",
      "QSO: 14000 CW 2026-11-07 2140 K9OP          3 B 55 IL  N5KO          7 Q 65 STX"},
     ""},
    {"a resume with a second + mark",
     {logLine("*7", "+2200", "2200", "0001", "A", "W1AW", "50", "CT"),
      logLine("", "-2210", "2210", "0002", "B", "K2AB", "60", "NLI"),
      logLine("", "+0130", "0130", "0100", "A", "W3XX", "70", "EPA"),
      logLine("", "", "0135", "0101", "Q", "K4YY", "80", "GA")},
     "5,4,4,32,\"K9OP\",\"B\",\"55\",\"IL\"",
     32,
     {"QSO:  7000 CW 2026-11-07 2200 K9OP          1 B 55 IL  W1AW          1 A 50 CT",
      "QSO:  7000 CW 2026-11-07 2210 K9OP          2 B 55 IL  K2AB          2 B 60 NLI",
      "QSO:  7000 CW 2026-11-08 0130 K9OP          3 B 55 IL  W3XX        100 A 70 EPA",
      "QSO:  7000 CW 2026-11-08 0135 K9OP          4 B 55 IL  K4YY        101 Q 80 GA"},
     ""},
    {"a duplicate with Invali, written like any contact and not counted",
     {logLine("*21", "+1500", "1500", "0010", "A", "K1ABC", "72", "CT"),
      logLine("", "", "1510", "0011", "A", "K1ABC", "72", "Invali"),
      logLine("", "", "1520", "0012", "B", "W0ZZ", "99", "MIN")},
     "4,2,2,8,\"K9OP\",\"B\",\"55\",\"IL\"",
     8,
     {"QSO: 21000 CW 2026-11-08 1500 K9OP          1 B 55 IL  K1ABC        10 A 72 CT",
      "QSO: 21000 CW 2026-11-08 1510 K9OP          2 B 55 IL  K1ABC        11 A 72 Invali",
      "QSO: 21000 CW 2026-11-08 1520 K9OP          3 B 55 IL  W0ZZ         12 B 99 MIN"},
     ""},
    {"day changes, and a time after the contest's end",
     {logLine("*28", "+2350", "2350", "0001", "A", "N1AA", "11", "ME"),
      logLine("", "", "0005", "0002", "A", "N2BB", "12", "WNY"),
      logLine("", "", "2330", "0003", "A", "N3CC", "13", "WPA"),
      logLine("", "", "0040", "0004", "A", "N4DD", "14", "AL"),
      logLine("", "", "0310", "0005", "A", "N5EE", "15", "AR")},
     "6,5,5,50,\"K9OP\",\"B\",\"55\",\"IL\"",
     50,
     {"QSO: 28000 CW 2026-11-07 2350 K9OP          1 B 55 IL  N1AA          1 A 11 ME",
      "QSO: 28000 CW 2026-11-08 0005 K9OP          2 B 55 IL  N2BB          2 A 12 WNY",
      "QSO: 28000 CW 2026-11-08 2330 K9OP          3 B 55 IL  N3CC          3 A 13 WPA",
      "QSO: 28000 CW 2026-11-09 0040 K9OP          4 B 55 IL  N4DD          4 A 14 AL",
      "QSO: 28000 CW 2026-11-09 0310 K9OP          5 B 55 IL  N5EE          5 A 15 AR"},
     "logvane-export: LOG line 5: time 0310 fits no date of the contest period (2026-11-07 "
     "2100 to 2026-11-09 0300 UTC) after the contact above it; dated 2026-11-09\n"},
    {"a 2400 stamp from an older log",
     {logLine("*1.8", "+2355", "2355", "0001", "A", "N1AA", "11", "ME"),
      logLine("", "", "2400", "0002", "A", "N2BB", "12", "WNY"),
      logLine("", "", "0001", "0003", "A", "N3CC", "13", "WPA")},
     "4,3,3,18,\"K9OP\",\"B\",\"55\",\"IL\"",
     18,
     {"QSO:  1800 CW 2026-11-07 2355 K9OP          1 B 55 IL  N1AA          1 A 11 ME",
      "QSO:  1800 CW 2026-11-08 0000 K9OP          2 B 55 IL  N2BB          2 A 12 WNY",
      "QSO:  1800 CW 2026-11-08 0001 K9OP          3 B 55 IL  N3CC          3 A 13 WPA"},
     "logvane-export: LOG line 2: time 2400 is read as 0000 of 2026-11-08\n"},
    {"no band mark before the first line, and a state file that claims another score",
     {logLine("", "+2130", "2130", "0001", "A", "N1AA", "11", "ME"),
      logLine("*7", "", "2131", "0002", "A", "N2BB", "12", "WNY")},
     "3,1,2,4,\"K9OP\",\"B\",\"55\",\"IL\"",
     8,
     {"QSO:  7000 CW 2026-11-07 2130 K9OP          1 B 55 IL  N1AA          1 A 11 ME",
      "QSO:  7000 CW 2026-11-07 2131 K9OP          2 B 55 IL  N2BB          2 A 12 WNY"},
     "logvane-export: LOG line 1: has no band mark before it; put on 7 MHz, the band of the "
     "first mark below\n"
     "logvane-export: LOG.DAT claims valid contacts 2, multipliers 1, score 4; the log lines "
     "give valid contacts 2, multipliers 2, score 8, and the export uses these\n"},
};

TEST(CabrilloExport, LogFixturesGiveTheirFilesByteForByte) {
    for (const CabrilloCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The lines carry times but no dates, so the export has to derive these from --start. A
        // first stamp of 1500 lies before the 2100 opening and so falls on 2026-11-08. A stamp
        // lower than the one above it moves to the next day: 2350 is the 7th and 0005 the 8th.
        // 2400 becomes 0000 of the next day, and a following 0001 stays on that day.
        dir.write("LOG", logBytes(c.lines));
        dir.write("LOG.DAT", std::string(c.state) + "\r\n");
        const std::string logBefore = dir.read("LOG"), stateBefore = dir.read("LOG.DAT");

        const auto run = runExportWith(
            {"cabrillo", "LOG", "--start", "2026-11-07", "--mode", "CW", "-o", "LOG.cbr"});
        // Rows that expect a warning also end in 0: a doubtful stamp or a wrong claimed score is
        // reported but does not stop the export.
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.stderrText);
        EXPECT_EQ(run.out, "");
        // Compares the whole file, so column padding, tag order and line ends are all held fixed.
        EXPECT_EQ(dir.read("LOG.cbr"), cabrilloFile(c.score, c.qsos));
        // The inputs must come out unchanged, even in the row where the state's score is found to
        // differ.
        EXPECT_EQ(dir.read("LOG"), logBefore);
        EXPECT_EQ(dir.read("LOG.DAT"), stateBefore);
    }
}

// PH becomes SSB in the CONTEST and CATEGORY-MODE tags but stays PH in the contact line.
TEST(CabrilloExport, PhoneHeaderAndTheOptionalTags) {
    TempDir dir;
    dir.write("LOG",
              logBytes({logLine("*3.5", "+2130", "2130", "0123", "A", "K1ABC", "72", "CT")}));
    dir.write("LOG.DAT", "2,1,1,2,\"K9OP\",\"Q\",\"55\",\"IL\"\r\n");
    // Mixes both spellings, --start=VALUE and --power VALUE. CHECKLOG replaces the SINGLE-OP that
    // precedence Q gives elsewhere, and QRP is the one power that Q allows. --soapbox may be
    // repeated, with one tag for each in the order given.
    const auto run = runExportWith({"cabrillo", "LOG", "--start=2026-11-14", "--mode=PH", "--power",
                                    "QRP", "--operator", "CHECKLOG", "--name", "Pat Op", "--email",
                                    "k9op@example.org", "--club", "Lakeshore CC", "--soapbox",
                                    "Fine band", "--soapbox", "Rain static"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "START-OF-LOG: 3.0\r\n"
              "CONTEST: ARRL-SS-SSB\r\n"
              "CALLSIGN: K9OP\r\n"
              "LOCATION: IL\r\n"
              "CATEGORY-OPERATOR: CHECKLOG\r\n"
              "CATEGORY-ASSISTED: NON-ASSISTED\r\n"
              "CATEGORY-BAND: ALL\r\n"
              "CATEGORY-MODE: SSB\r\n"
              "CATEGORY-POWER: QRP\r\n"
              "CATEGORY-TRANSMITTER: ONE\r\n"
              "CLAIMED-SCORE: 2\r\n"
              "OPERATORS: K9OP\r\n"
              "NAME: Pat Op\r\n"
              "EMAIL: k9op@example.org\r\n"
              "CLUB: Lakeshore CC\r\n"
              "SOAPBOX: Fine band\r\n"
              "SOAPBOX: Rain static\r\n"
              "CREATED-BY: logvane-export " LOGVANE_VERSION
              "\r\n"
              "QSO:  3500 PH 2026-11-14 2130 K9OP          1 Q 55 IL  K1ABC       123 A 72 CT\r\n"
              "END-OF-LOG:\r\n");
}

// Calls the line builder directly, so the values need not pass through a log file. In an ordinary
// line K9OP and its serial fill 15 characters, 10 for the call, a space and 4 for the number. Here
// "VE8/K9OPXY 12345" takes 16, so all that follows moves right by one, and YU/NWT pushes it three
// further.
TEST(CabrilloExport, LongFieldsPushTheRestInsteadOfBeingCut) {
    ExportLog log;
    log.ownCall = "VE8/K9OPXY";
    log.ownPrecedence = "B";
    log.ownCheck = "55";
    log.ownSection = "YU/NWT";
    ExportContact contact;
    contact.serial = 12345;
    // An index and not a frequency: band 0 is written as 1800.
    contact.band = 0;
    contact.when.date = Date(std::chrono::year(2026) / 11 / 8);
    contact.when.hour = 1;
    contact.when.minute = 2;
    contact.record.setCallsign("KL7/W1ABCD");
    // The received number is printed as a number, so "0000" becomes 0, just as "0123" becomes 123
    // in the other tests. The check is text and keeps its zero: "01" stays 01.
    contact.record.setRcvdNumber("0000");
    contact.record.setPrecedence("Q");
    contact.record.setCheck("01");
    contact.record.setSection("YU/NWT");
    EXPECT_EQ(cabrilloQsoLine(log, contact, "CW"),
              "QSO:  1800 CW 2026-11-08 0102 VE8/K9OPXY 12345 B 55 YU/NWT KL7/W1ABCD    0 Q 01 "
              "YU/NWT");
}

// A long log goes out in many pieces: every command writes the same bytes to standard output
// as to a file (new or replaced), and a device that takes none of them is reported.
TEST(LongExport, PiecesMakeTheSameTextEverywhere) {
    TempDir dir;
    std::vector<std::string> lines;
    // Only the first line carries a band and a + mark, and every stamp is 2200, so the whole log
    // stays on one band and day. Calls repeat after 1500 lines and serials after 1000, which puts
    // many duplicates into the log.
    for (int i = 0; i < 4000; ++i)
        lines.push_back(logLine(i == 0 ? "*7" : "", i == 0 ? "+2100" : "", "2200",
                                std::to_string(i % 1000), "A", "K" + std::to_string(i % 1500) + "X",
                                "72", i % 3 ? "CT" : "ZZ"));
    dir.write("LOG", logBytes(lines));
    // The first item is one more than the number of lines, as in the other fixtures. The remaining
    // counts do not match the log, which does no harm here because the runs are compared only with
    // each other.
    dir.write("LOG.DAT", "4001,1,1,2,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    for (const std::string command : {"cabrillo", "adif", "check", "summary"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {command, "LOG", "--start", "2026-11-07"};
        if (command == "cabrillo" || command == "adif") args.insert(args.end(), {"--mode", "CW"});
        // Without -o the text goes to standard output, and this run is the reference for the file
        // runs below.
        const ExportRun out = runExportWith(args);
        // Guards the test itself: if the output were short it would fit in one piece and the
        // comparisons would prove little. The summary is short by nature, so it gets a low bound.
        ASSERT_GT(out.out.size(), command == "summary" ? 100u : 70'000u);
        // Written anew for every command, so that each one replaces an existing file and any old
        // text left behind would show.
        dir.write("OUT", "an older export\n");
        for (const std::string target : {"NEW", "OUT"}) {
            std::vector<std::string> toFile = args;
            toFile.insert(toFile.end(), {"-o", target});
            const ExportRun file = runExportWith(toFile);
            // Compared with the reference run and not with 0, because the point is that the target
            // makes no difference to the status.
            EXPECT_EQ(file.status, out.status);
            EXPECT_EQ(file.out, "");
            EXPECT_EQ(dir.read(target), out.out);
        }
        // /dev/full is a Linux device that opens normally but fails each write with "no space
        // left", so the error appears only once text is sent out.
        std::vector<std::string> full = args;
        full.insert(full.end(), {"-o", "/dev/full"});
        const ExportRun failed = runExportWith(full);
        EXPECT_EQ(failed.status, kExportWriteFailed);
        // A search is enough here, since the message may also carry the system's own reason, and a
        // warning about the log may stand beside it.
        EXPECT_NE(failed.err.find("/dev/full"), std::string::npos) << failed.err;
    }
}

}  // namespace
}  // namespace logvane
