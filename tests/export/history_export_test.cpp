// logvane-export history: a call history from finished logs, read back by the program's own
// reader of call histories.
#include <gtest/gtest.h>

#include "export_fixture.h"
#include "storage/call_history_file.h"

namespace logvane {
namespace {

using testing::logBytes;
using testing::logLine;
using testing::runExportWith;
using testing::TempDir;

// Exports call histories from small logs and reads them back with readCallHistoryFile(), so what
// is checked is what a later run would load, not just the text. The first two tests settle which
// contact speaks for a call: the last one, going through the logs in the order they are named and
// through each log from top to bottom. The third test covers refusals, which must leave neither an
// output file nor a changed log behind.
TEST(HistoryExport, TheNewestContactOfEachCallWinsAndNoSerialIsWritten) {
    TempDir dir;
    // Last year's log, then this year's: K1ZZ moved, W1AW's later contact in the same log wins.
    dir.write("OLD", logBytes({logLine("*3.5", "+0330", "0330", "0001", "A", "K1ZZ", "61", "CT"),
                               logLine("", "", "0331", "0002", "B", "N5XX", "99", "STX"),
                               logLine("", "", "0332", "0003", "Q", "W1AW", "11", "NH")}));
    // The contact with an empty call must leave no entry. KX9X has a check of one digit and an
    // unknown section, so it keeps its call but loses both values.
    dir.write("NEW", logBytes({logLine("*7", "+0330", "0330", "0001", "A", "K1ZZ", "61", "EMA"),
                               logLine("", "", "0340", "0002", "B", "W1AW", "72", "CT"),
                               logLine("", "", "0341", "0003", "B", "", "72", "CT"),
                               logLine("", "", "0342", "0004", "U", "KX9X", "7", "ZZ")}));
    // The order of the arguments decides which log is newer, so OLD has to come before NEW.
    const testing::ExportRun run = runExportWith({"history", "OLD", "NEW", "-o", "SS.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string text = dir.read("SS.txt");
    // Only calls, checks and sections: no serial, no precedence, no time.
    for (const char* never : {"0001", "0002", "0330", ",A,", ",B,"})
        EXPECT_EQ(text.find(never), std::string::npos) << never << "\n" << text;

    const CallHistoryFile read = readCallHistoryFile(realFileSystem(), "SS.txt", "1990");
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.badLines, 0u);
    EXPECT_EQ(read.history->calls(), (std::vector<std::string>{"K1ZZ", "KX9X", "N5XX", "W1AW"}));
    struct Want {
        const char *call, *check, *section;
    };
    // K1ZZ takes its section from NEW, W1AW's 11 and NH from OLD give way to 72 and CT, and N5XX
    // survives although only OLD has it.
    for (const Want& want : {Want{"K1ZZ", "61", "EMA"}, Want{"W1AW", "72", "CT"},
                             Want{"N5XX", "99", "STX"}, Want{"KX9X", "", ""}}) {
        SCOPED_TRACE(want.call);
        const HistoryEntry* entry = read.history->find(want.call);
        // Stops before the pointer is used if the call is not in the history.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->check, want.check);
        EXPECT_EQ(entry->section, want.section);
    }
}

TEST(HistoryExport, ACallHeardManyTimesAmongOthersKeepsItsLastCheck) {
    TempDir dir;
    // Enough contacts that a sort which did not keep their order would show it.
    const char* calls[] = {"K1ZZ", "W1AW", "N5XX"};
    std::vector<std::string> lines;
    for (int i = 0; i < 90; ++i) {
        // Pads to three digits by dropping the leading 1: for i = 7, 1007 becomes "007", and the
        // serial "0007".
        const std::string number = std::to_string(1000 + i).substr(1);
        // All 90 contacts share the time 0330, so only their order in the log can tell which is
        // last. Checks run from 10 to 99 and stay two digits; K1ZZ, at i = 87, ends with 97.
        lines.push_back(logLine(i == 0 ? "*3.5" : "", i == 0 ? "+0330" : "", "0330", "0" + number,
                                "A", calls[i % 3], std::to_string(10 + i), "CT"));
    }
    dir.write("LOG", logBytes(lines));
    const testing::ExportRun run = runExportWith({"history", "LOG", "-o", "SS.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    const CallHistoryFile read = readCallHistoryFile(realFileSystem(), "SS.txt", "1990");
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.history->calls(), (std::vector<std::string>{"K1ZZ", "N5XX", "W1AW"}));
    // The last contacts: K1ZZ at 87, W1AW at 88, N5XX at 89.
    for (const auto& [call, check] : {std::pair{"K1ZZ", "97"}, {"W1AW", "98"}, {"N5XX", "99"}}) {
        const HistoryEntry* entry = read.history->find(call);
        ASSERT_NE(entry, nullptr) << call;
        EXPECT_EQ(entry->check, check) << call;
    }
}

TEST(HistoryExport, RefusesWhatWouldLoseOrMisleadAndWritesNothing) {
    TempDir dir;
    dir.write("LOG", logBytes({logLine("*3.5", "+0330", "0330", "0001", "A", "K1ZZ", "61", "CT")}));
    struct Case {
        std::vector<std::string> args;
        const char* said;
    };
    // One unreadable log refuses the whole command, even though LOG before it can be read. Naming
    // LOG as the output is refused as well.
    const Case cases[] = {
        {{"history", "LOG", "MISSING", "-o", "OUT"}, "MISSING"},
        {{"history", "LOG", "-o", "LOG"}, "would overwrite the log"},
        {{"history", "LOG", "--mode", "CW", "-o", "OUT"}, "does not belong to the history"},
        {{"history"}, "needs the log's DATAFILE"},
    };
    // The cases share one folder, so an OUT left by one of them would also fail those after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        const testing::ExportRun run = runExportWith(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_FALSE(dir.exists("OUT"));
    }
    // One line of 51 characters and its CR LF make 53 bytes, so the refused "-o LOG" has not
    // shortened or extended the log.
    EXPECT_EQ(dir.read("LOG").size(), 53u);
}

}  // namespace
}  // namespace logvane
