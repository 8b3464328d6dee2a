// The check before submitting, on a fixture log with one fault of each kind a log checker
// rejects or queries.
#include "export/log_check.h"

#include <gtest/gtest.h>

#include "export_fixture.h"

namespace logvane {
namespace {

using testing::logBytes;
using testing::logLine;
using testing::runExportWith;
using testing::TempDir;

// Runs the check command over small logs and compares its whole output, so wording and order count
// as well as the findings. Faults give status 1, lines starting with "note:" alone leave it at 0,
// and input that cannot be used gives kExportBadInput. Later tests pick lines out of this log by
// index, so adding or moving a line here changes them too.
const std::vector<std::string> kFaultyLog = {
    logLine("*3.5", "+2100", "2100", "0001", "A", "K1ABC", "72", "CT"),
    logLine("", "", "2110", "0002", "B", "W2XYZ", "7", "ENY"),
    logLine("", "", "2111", "0003", "U", "K3AA", "55", "EPA"),
    logLine("", "", "2112", "0004", "A", "W4BB", "66", "NNY"),
    logLine("", "", "2113", "0005", "A", "X4CC", "66", "GA"),
    logLine("", "-2114", "2114", "0006", "Q", "N5DD", "11", "STX"),
    // Back after 16 minutes: too short for an off period.
    logLine("", "+2130", "2130", "0007", "A", "W6EE", "12", "SB"),
    logLine("", "", "2100", "0008", "A", "W7FF", "13", "AZ"),
    logLine("", "", "2200", "0009", "A", "W8GG", "14", "OH"),
    logLine("", "", "0400", "0010", "A", "W9HH", "15", "IL"),
};

TEST(LogCheck, NamesEachFaultWithItsLine) {
    TempDir dir;
    dir.write("LOG", logBytes(kFaultyLog));
    // Claims a multiplier for each of the ten contacts, but NNY is not in the 1990 list, so the
    // recount gives 9 and 10 * 9 * 2 = 180. The serial 11 fits ten lines, so the note gives no
    // cause.
    dir.write("LOG.DAT", "11,10,10,200,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    const auto run = runExportWith({"check", "LOG", "--start", "2026-11-07"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(
        run.out,
        "line 2: check \"7\" is not two digits\n"
        "line 3: precedence \"U\" is not one of A, B or Q (rules 1990)\n"
        "line 4: section \"NNY\" is not in the 1990 section list\n"
        "line 5: call \"X4CC\" fails the call test (a first letter of A, C, K, N, V or "
        "W, and a digit)\n"
        "note: line 7: the off period before this contact lasts 16 minutes, less than 30, so it "
        "counts as operating time\n"
        "line 9: made after the first 24 hours of operating time (they ran out at "
        "2026-11-08 2100 UTC); it does not count\n"
        "line 10: time 0400 fits no date of the contest period (2026-11-07 2100 to "
        "2026-11-09 0300 UTC) after the contact above it; dated 2026-11-09\n"
        "line 10: made after the first 24 hours of operating time (they ran out at "
        "2026-11-08 2100 UTC); it does not count\n"
        "note: LOG.DAT claims valid contacts 10, multipliers 10, score 200; the log lines give "
        "valid contacts 10, multipliers 9, score 180, and the export uses these\n");
}

TEST(LogCheck, NotesAloneEndWithZero) {
    TempDir dir;
    // A short break and a state file written before its last line: nothing a checker sees.
    dir.write("LOG", logBytes({kFaultyLog[0], kFaultyLog[5], kFaultyLog[6]}));
    // Fits a log of two lines: serial 3 and 2 * 2 * 2 = 8. With the third line the recount is 3 *
    // 3 * 2 = 18, and a serial equal to the number of lines lets the note name the cause.
    dir.write("LOG.DAT", "3,2,2,8,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    const auto run = runExportWith({"check", "LOG", "--start", "2026-11-07"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "note: line 3: the off period before this contact lasts 16 minutes, less than 30, "
              "so it counts as operating time\n"
              "note: LOG.DAT claims valid contacts 2, multipliers 2, score 8; the log lines give "
              "valid contacts 3, multipliers 3, score 18, and the export uses these (the state "
              "file was written before the last line of the log)\n");
}

TEST(LogCheck, NamesEachContactWhoseFrequencyIsOffItsBand) {
    TempDir dir;
    dir.write("LOG",
              logBytes({kFaultyLog[0], logLine("*7", "", "2101", "0002", "A", "W1AW", "22", "CT"),
                        logLine("", "", "2102", "0003", "A", "W2AA", "23", "ENY")}));
    // Three contacts with two sections, as CT is worked twice: 3 * 2 * 2 = 12. Matching the
    // recount keeps a state file note out of the expected output.
    dir.write("LOG.DAT", "4,2,3,12,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    // The band changed by hand while the radio stayed on 80 m.
    dir.write("LOG.FRQ", "0001,3535000,CW\r\n0002,3535000,CW\r\n0003,7025000,CW\r\n");
    const auto run = runExportWith({"check", "LOG", "--start", "2026-11-07"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "line 2: the radio was on 3535.0 kHz, off the contact's band of 7 MHz: the band or "
              "the frequency is wrong\n");
}

TEST(LogCheck, TodaysRulesKnowTheNewLettersAndNameARetiredSection) {
    TempDir dir;
    dir.write("LOG", logBytes({
                         logLine("*7", "+2100", "2100", "0001", "U", "K3AA", "55", "NNY"),
                         logLine("", "", "2101", "0002", "M", "VE1AA", "56", "MAR"),
                         logLine("", "-2102", "2102", "0003", "S", "VE3BB", "57", "ONE"),
                     }));
    // MAR earns no multiplier, so NNY and ONE are the two: 3 * 2 * 2 = 12.
    dir.write("LOG.DAT", "4,2,3,12,\"K9OP\",\"U\",\"55\",\"IL\"\r\n");
    const auto run = runExportWith({"check", "LOG", "--start", "2026-11-07", "--rules", "current"});
    EXPECT_EQ(run.status, 1);
    // Precedences U, M and S pass under the current rules, and so do NNY and ONE. The retired
    // section is named together with those that replaced it.
    EXPECT_EQ(run.out,
              "line 2: section \"MAR\" is not in today's section list (MAR is now NB or NS)\n");
}

// Old logs hold duplicates with the parser's "Invali" or a section never looked up: they are
// named like any other record's.
TEST(LogCheck, NamesADuplicatesSectionOutsideTheListToo) {
    TempDir dir;
    dir.write("LOG", logBytes({
                         logLine("*7", "+2100", "2100", "0001", "A", "K1ABC", "72", "CT"),
                         logLine("", "", "2101", "0002", "A", "K1ABC", "72", "Invali"),
                         logLine("", "-2102", "2102", "0003", "A", "K1ABC", "72", "XX"),
                     }));
    // One valid contact and one section score 2, yet the next serial is 4 because duplicates take
    // up log lines too.
    dir.write("LOG.DAT", "4,1,1,2,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    const auto run = runExportWith({"check", "LOG", "--start", "2026-11-07"});
    EXPECT_EQ(run.status, 1);
    // Being a duplicate is not itself reported; only the sections are.
    EXPECT_EQ(run.out,
              "line 2: section \"Invali\" is not in the 1990 section list\n"
              "line 3: section \"XX\" is not in the 1990 section list\n");
}

TEST(LogCheck, ACleanLogSaysNothingAndEndsWithZero) {
    TempDir dir;
    dir.write("LOG", logBytes({kFaultyLog[0]}));
    // Serial 2 and score 1 * 1 * 2 = 2 match the single line, as any difference would print a
    // note.
    dir.write("LOG.DAT", "2,1,1,2,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    const auto run = runExportWith({"check", "LOG", "--start", "2026-11-07"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // Bad input is refused as by the other commands.
    EXPECT_EQ(runExportWith({"check", "LOG"}).status, kExportBadInput);
    // The check has no use for a mode, so the option is refused rather than ignored.
    EXPECT_EQ(runExportWith({"check", "LOG", "--start", "2026-11-07", "--mode", "CW"}).status,
              kExportBadInput);
    EXPECT_EQ(runExportWith({"check", "NOLOG", "--start", "2026-11-07"}).status, kExportBadInput);
}

}  // namespace
}  // namespace logvane
