// Loading a previous log: progress texts on row 24, the two passes, odd lines, the files that
// may be missing, the contact a stopped commit left uncounted, and refusals that change nothing.
#include "storage/loader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "session/load_progress.h"
#include "storage/log_file.h"
#include "support/test_platform.h"

namespace logvane {
namespace {

// Goes through formatLogLine so that the loader is fed the same column layout the program writes.
// The caller gives the band mark with its star, as "*3.5"; without one the mark's columns stay
// blank.
std::string line(std::string_view call, std::string_view section, std::string_view band = "") {
    QsoRecord r;
    r.setBandMark(band);
    r.setUtcTime("0230");
    r.setRcvdNumber("0012");
    r.setPrecedence("A");
    r.setCallsign(call);
    r.setCheck("72");
    r.setSection(section);
    return formatLogLine(r) + "\r\n";
}

// The tail of a state file, with a leading comma so that a test can write its four numbers
// straight before it. The quoted items are call, precedence, check and section, while the loaded
// exchange puts the precedence first: "A N0CALL 72 CT". Where the four numbers are whole in these
// tests, the fourth is twice the product of the second and third: "4,2,3,12" has 2 * 2 * 3 = 12.
const std::string kOwn = ",\"N0CALL\",\"A\",\"72\",\"CT\"\r\n";

// Each test writes real files in a temporary folder, calls load and looks at what it filled:
// state, log, sections, agreement and the screen. Members are built in the order they are
// declared, so run has to stay above progress, which takes its console.
class Loader : public ::testing::Test {
  protected:
    void SetUp() override {
        sections.load();
        state.activeBand = "3.5";
    }
    // The two flags tell the loader which files were found; it is the test's job to keep them in
    // line with what it wrote. No value means the load went through, a string is the text of the
    // refusal.
    std::optional<std::string> load(bool logFound, bool stateFound) {
        return loadPreviousLog(progress, realFileSystem(), {"LOG", "LOG.DAT", logFound, stateFound},
                               state, log, sections, &agreement);
    }
    // A fresh start for the next case of a table.
    void reset() {
        // The console and agreement are not renewed, and activeBand returns to its default instead
        // of SetUp's "3.5". A check after a reset has to rest on what the following load writes.
        state = ContestState();
        log = QsoLog();
        sections.load();
    }
    // Sections are numbered from 1, so the loop includes size() itself. Any nonzero mark counts
    // here, while worked() below insists on -1.
    std::size_t workedCount() const {
        std::size_t worked = 0;
        for (std::size_t i = 1; i <= sections.size(); ++i) worked += sections.at(i).worked != 0;
        return worked;
    }
    bool worked(std::string_view abbrev) const {
        return sections.at(sections.findSection(abbrev)).worked == -1;
    }
    std::string row24() const { return run.screen().rowText(24); }

    testing::TempDir dir;
    testing::ScriptedConsole run;
    ScreenLoadProgress progress{run.console};
    ContestState state;
    QsoLog log;
    SectionTable sections;
    LogAgreement agreement;
};

// The state file says 2 multipliers though the lines name three sections, which tells the two
// apart: sections are marked from the lines, the count is taken from the file.
TEST_F(Loader, ThreeLinesShowBothCountersAndMarkWithoutCounting) {
    dir.write("LOG", line("W1AW", "CT", "*3.5") + line("K1ABC", "EMA", "*14") + line("K2X", "ME"));
    dir.write("LOG.DAT", "4,2,3,12" + kOwn);
    ASSERT_EQ(load(true, true), std::nullopt);

    EXPECT_EQ(run.text(24, 1, 9), "File: LOG");
    EXPECT_EQ(run.text(24, 20, 17), "Loading record # ");
    EXPECT_EQ(run.text(24, 37, 3), " 3 ");
    EXPECT_EQ(run.text(24, 48, 17), "Scoring Record # ");
    EXPECT_EQ(run.text(24, 65, 3), " 3 ");

    EXPECT_EQ(state.nextSerial, 4);
    EXPECT_EQ(log.size(), 3u);
    // Records are numbered from 1, like the serials, and the call comes back filled with blanks to
    // its 10 columns.
    EXPECT_EQ(log.at(2).callsign(), "K1ABC     ");
    // The state file is believed even though the records name three sections.
    EXPECT_EQ(state.multiplierCount, 2);
    EXPECT_EQ(state.validQsoCount, 3);
    EXPECT_EQ(workedCount(), 3u);
    EXPECT_TRUE(worked("CT") && worked("EMA") && worked("ME"));
    // The band comes from the second line: the third has no band mark, so the last one seen still
    // holds.
    EXPECT_EQ(state.lastLoggedBand, "14");
    EXPECT_EQ(state.ownExchange, "A N0CALL 72 CT");
    EXPECT_TRUE(state.onMarkPending);
}

TEST_F(Loader, AnEmptyLogFileShowsTheTextsWithoutNumbers) {
    dir.write("LOG", "");
    dir.write("LOG.DAT", "1,0,0,0" + kOwn);
    ASSERT_EQ(load(true, true), std::nullopt);
    // The pieces fill the row's 80 columns: 9 + 10 puts the first text at column 20, 17 + 11 more
    // puts the second at column 48, and 17 + 16 end the row. No record means no number after
    // either text.
    EXPECT_EQ(row24(), "File: LOG" + std::string(10, ' ') + "Loading record # " +
                           std::string(11, ' ') + "Scoring Record # " + std::string(16, ' '));
    EXPECT_EQ(state.nextSerial, 1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(state.lastLoggedBand, "");
}

// Four lines, one of them blank, give serial 5: a line takes its serial whatever it holds.
// Dropping the blank one would shift the number of each contact after it.
TEST_F(Loader, InvalidSectionsAndBlankLinesAreContactsThatMarkNothing) {
    dir.write("LOG", line("W1AW", "CT") + line("W1AW", "Invali") + "\r\n" + line("K1ABC", "YU"));
    dir.write("LOG.DAT", "5,1,1,2" + kOwn);
    ASSERT_EQ(load(true, true), std::nullopt);
    EXPECT_EQ(state.nextSerial, 5);
    EXPECT_EQ(log.at(3), QsoRecord());
    EXPECT_EQ(workedCount(), 1u);
    EXPECT_TRUE(worked("CT"));
    // The scoring counter runs over every line, so it ends at 4 although one section is marked.
    EXPECT_EQ(run.text(24, 65, 3), " 4 ");
}

// The counts 4 and 7 come from the file along with the exchange. The serial does not: with no log
// it is 1, neither the file's 9 nor the 42 left in the state beforehand.
TEST_F(Loader, AStateFileWithoutALogRestoresTheExchangeOnly) {
    dir.write("LOG.DAT", "9,4,7,56" + kOwn);
    state.nextSerial = 42;
    ASSERT_EQ(load(false, true), std::nullopt);
    EXPECT_EQ(state.nextSerial, 1);
    EXPECT_EQ(state.multiplierCount, 4);
    EXPECT_EQ(state.validQsoCount, 7);
    EXPECT_EQ(state.ownExchange, "A N0CALL 72 CT");
    EXPECT_EQ(row24(), std::string(80, ' '));
}

// The 42 and 3 are planted so that a load which merely left the state alone would fail here.
TEST_F(Loader, ANewLogStartsAtSerialOne) {
    state.nextSerial = 42;
    state.multiplierCount = 3;
    ASSERT_EQ(load(false, false), std::nullopt);
    EXPECT_EQ(state.nextSerial, 1);
    EXPECT_EQ(state.multiplierCount, 0);
    EXPECT_EQ(row24(), std::string(80, ' '));
}

TEST_F(Loader, CountsTheContactOfACommitThatStoppedBeforeTheStateFile) {
    // The items are what the state file says before the load; valid and multipliers are what the
    // state must hold after it. A file saying "3" next to three log lines is one contact behind,
    // the one gap the loader closes itself: a new station adds 1 to valid, and a new section adds
    // 1 to the multipliers as well.
    struct Case {
        const char* name;
        std::string last;   // the third line
        std::string items;  // the state file's numbers
        long long valid, multipliers;
        bool agrees = true;
    };
    // Two contacts were committed in full ("3,2,2,8"); the third line may be the one whose
    // commit stopped before it rewrote the state file.
    const std::vector<Case> cases = {
        {"new station in a new section", line("K2XYZ", "NLI"), "3,2,2,8", 3, 3},
        {"new station in a worked section", line("K2XYZ", "CT"), "3,2,2,8", 3, 2},
        {"duplicate", line("W1AW", "NLI"), "3,2,2,8", 2, 2},
        {"state file already counts it", line("K2XYZ", "NLI"), "4,3,3,18", 3, 3},
        // Nothing but a stopped commit explains these: loaded as the file says, and reported.
        {"state file two behind", line("K2XYZ", "NLI"), "2,1,1,2", 1, 1, false},
        {"state file ahead", line("K2XYZ", "NLI"), "5,4,4,32", 4, 4, false},
        {"last line cut short", line("K2XYZ", "NLI").substr(0, 40), "3,2,2,8", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // The line cut to 40 characters keeps its call, in columns 30-39, but loses check, section
        // and line end. It still takes serial 3, yet the file's 2 and 2 stand, while the recount
        // below does include it.
        dir.write("LOG", line("W1AW", "CT") + line("K1ABC", "EMA") + c.last);
        dir.write("LOG.DAT", c.items + kOwn);
        ASSERT_EQ(load(true, true), std::nullopt);
        // The same in every case, because it follows from the three lines and not from the file's
        // first number, which runs from 2 to 5 here.
        EXPECT_EQ(state.nextSerial, 4);
        EXPECT_EQ(state.validQsoCount, c.valid);
        EXPECT_EQ(state.multiplierCount, c.multipliers);
        EXPECT_EQ(agreement.agrees, c.agrees);
        EXPECT_EQ(agreement.logLines, 3);
        // The rules' own count of the lines, for the operator who chooses to recount.
        EXPECT_EQ(agreement.recountValid, c.last.find("W1AW") == std::string::npos ? 3 : 2);
    }
}

// A code 26 is accepted when nothing but more of them follows. With text behind it the load is
// refused, since stopping at the mark would silently drop the contacts after it.
TEST_F(Loader, LineEndsOfOtherToolsAndAnEndOfFileMark) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::string> refusal;
        // Left at 0 for the refused cases, which must add no record to the log.
        std::size_t records = 0;
    };
    // Dropping one of the two characters turns each CR LF into a single line end; the records
    // themselves hold neither.
    auto lf = [](std::string text) {
        std::string out;
        for (char c : text)
            if (c != '\r') out += c;
        return out;
    };
    auto cr = [](std::string text) {
        std::string out;
        for (char c : text)
            if (c != '\n') out += c;
        return out;
    };
    const std::string three = line("W1AW", "CT") + line("K1ABC", "EMA") + line("K2X", "ME");
    const std::vector<Case> cases = {
        {"LF only", lf(three), std::nullopt, 3},
        {"CR only", cr(three), std::nullopt, 3},
        {"mark at the end", three + "\x1a\x1a", std::nullopt, 3},
        {"mark inside line 2", line("W1AW", "CT") + "\x1a" + line("K1ABC", "EMA"),
         "LOG: line 2 holds a code 26 (end of file) with more of the file after it"},
        {"mark on line 1", "\x1a\r\n" + three,
         "LOG: line 1 holds a code 26 (end of file) with more of the file after it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        dir.write("LOG", c.bytes);
        dir.write("LOG.DAT", "4,3,3,18" + kOwn);
        EXPECT_EQ(load(true, true), c.refusal);
        EXPECT_EQ(log.size(), c.records);
        // Checked for refused and accepted files alike: loading does not tidy the log on disk.
        EXPECT_EQ(dir.read("LOG"), c.bytes);
        if (!c.refusal) {
            EXPECT_TRUE(agreement.agrees);
        }
    }
}

TEST_F(Loader, ADuplicateWorksNoSection) {
    // W1AW's second contact names NLI; only K2XYZ's later one works it.
    dir.write("LOG", line("W1AW", "CT") + line("W1AW", "NLI") + line("K2XYZ", "NLI"));
    // The file covers the first two lines: 1 valid, 1 multiplier. If the duplicate had worked NLI,
    // the third line would find it taken and the multipliers would stay at 1 instead of reaching
    // 2.
    dir.write("LOG.DAT", "3,1,1,2" + kOwn);
    ASSERT_EQ(load(true, true), std::nullopt);
    // The third line's commit stopped before the state file: it counts a new multiplier.
    EXPECT_EQ(state.validQsoCount, 2);
    EXPECT_EQ(state.multiplierCount, 2);
    EXPECT_EQ(agreement.recountMultipliers, 2);
    EXPECT_TRUE(worked("NLI"));
    EXPECT_EQ(workedCount(), 2u);
}

// The third case has a good state file and a bad log, so nothing read from the state file may be
// stored before the log is accepted too. There is no reset between the cases: each relies on the
// refusal before it having left log and sections empty.
TEST_F(Loader, ARefusedFileChangesNothing) {
    struct Case {
        const char* name;
        bool stateIsFolder, logIsFolder;
        std::string stateBytes, message;
    };
    const std::vector<Case> cases = {
        {"damaged state file", false, false, "4,2,X,12" + kOwn,
         "LOG.DAT: item 3 (valid QSO count) is not a number: \"X\""},
        {"unreadable state file", true, false, "", "LOG.DAT: is a folder, not a regular file"},
        {"unreadable log file", false, true, "4,2,3,12" + kOwn,
         "LOG: is a folder, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder of its own for each case, as a LOG.DAT or LOG made as a folder would be in the
        // way of the next case's file.
        testing::TempDir own;
        if (c.stateIsFolder)
            std::filesystem::create_directory("LOG.DAT");
        else
            own.write("LOG.DAT", c.stateBytes);
        if (c.logIsFolder)
            std::filesystem::create_directory("LOG");
        else
            own.write("LOG", line("W1AW", "CT"));
        state.nextSerial = 7;
        state.multiplierCount = 5;
        state.ownCall = "KEEP";
        EXPECT_EQ(load(true, true), c.message);
        EXPECT_EQ(state.nextSerial, 7);
        EXPECT_EQ(state.multiplierCount, 5);
        EXPECT_EQ(state.ownCall, "KEEP");
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(workedCount(), 0u);
        // A refusal comes before any progress text is drawn.
        EXPECT_EQ(row24(), std::string(80, ' '));
    }
}

// A line is 51 characters and CR LF, 53 bytes, so the lengths run from 0 to 159. At 53 there is
// one line and the serial is 2; byte 54 opens a second line and makes it 3. The state file stays
// at "4,3,3,18" throughout, so at short lengths it is far ahead of the log and must still load.
TEST_F(Loader, ALogFileCutAtEveryLengthLoads) {
    const std::string whole = line("W1AW", "CT", "*3.5") + line("K1ABC", "EMA") + line("K2X", "ME");
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE(length);
        const std::string cut = whole.substr(0, length);
        reset();
        dir.write("LOG", cut);
        dir.write("LOG.DAT", "4,3,3,18" + kOwn);
        ASSERT_EQ(load(true, true), std::nullopt);
        EXPECT_EQ(state.nextSerial, 1 + static_cast<long long>(splitLogLines(cut).size()));
        EXPECT_EQ(state.multiplierCount, 3);
        EXPECT_EQ(log.size(), splitLogLines(cut).size());
    }
}

}  // namespace
}  // namespace logvane
