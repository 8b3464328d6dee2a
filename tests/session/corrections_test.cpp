// Corrections after the commit in whole runs: the browse, edits that move the counts, the
// deletion of the last contact, and the earlier contact shown while a call is typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_fixture.h"
#include "support/faulty_file_system.h"

namespace logvane {
namespace {

using testing::ContestRun;
using testing::kNewLogSetup;
using testing::logLine;

// The tests feed scripted keys to whole contest runs and compare the log, the state line and the
// screen with literal text. Many start from the set-up keys and these two contacts; Up then opens
// the browse, where Enter edits the chosen contact and Del deletes it, both behind a Y/N question.
// A logged contact adds an entry to r.commits and a confirmed correction adds one to r.changes,
// each with the whole log and the state line as they then stand. Texts that show only in passing
// are caught by r.watch, since r.text and r.colour read the screen after the run.
constexpr const char* kTwoContacts =
    "123 a k1abc 72 ct<ret>y"
    "5 b w1aw 55 ema<ret>y";

std::string line1(const std::string& call, const std::string& section) {
    return logLine("*3.5", "+0330", "0330", "0123", "A", call, "72", section);
}
// Band and on time stay blank because line1 already carries them. There is no off time either, so
// this fits only runs that have not quit: the quit writes one into the last line.
std::string line2(const std::string& call, const std::string& section) {
    return logLine("", "", "0330", "0005", "B", call, "55", section);
}

// Grid colour of a section of the built-in table: 10 needed, 7 worked.
int gridColour(const ContestRun& r, int index) {
    // The grid fills downwards, eight rows from row 16, in columns seven wide. Section 2 is read
    // at row 17, column 4; section 9 would be at row 16, column 11.
    return r.colour(16 + (index - 1) % 8, 1 + 7 * ((index - 1) / 8) + 3);
}
// Places in the table counted from 1, as gridColour takes 1 off before it divides.
constexpr int kCT = 1, kEMA = 2, kME = 3;

// The state line begins with the next serial, the sections worked, the contacts that count and the
// score, which is two points a contact times the sections. Two contacts in two sections give 2 x 2
// x 2 = 8. With the second made a duplicate, one of each is left and the score is 2, yet the next
// serial stays 3 because the log still has two lines.
TEST(Corrections, EditsMoveTheCountsTheGridAndBothFiles) {
    // The backspaces in the keys are counted to fit the line under edit: five take "72 CT" off
    // contact 1, and eleven take "W1AW 55 EMA" off contact 2, leaving its serial and precedence.
    struct Case {
        const char* name;
        const char* keys;  // after the two contacts
        std::string log;
        const char* state;
        std::vector<int> worked, needed;
    } cases[] = {
        {"check",
         "<up><up><ret><bs><bs><bs><bs><bs>73 ct<ret>y",
         logLine("*3.5", "+0330", "0330", "0123", "A", "K1ABC", "73", "CT") + line2("W1AW", "EMA"),
         "3,2,2,8,\"K9OP\",\"B\",\"55\",\"IL\"\r\n",
         {kCT, kEMA},
         {kME}},
        {"section",
         "<up><up><ret><bs><bs>me<ret>y",
         line1("K1ABC", "ME") + line2("W1AW", "EMA"),
         "3,2,2,8,\"K9OP\",\"B\",\"55\",\"IL\"\r\n",
         {kME, kEMA},
         {kCT}},
        // The second contact's call made a duplicate of the first: it counts nothing, and its
        // section is needed again.
        {"into a duplicate",
         "<up><ret><bs><bs><bs><bs><bs><bs><bs><bs><bs><bs><bs>k1abc 55 ema<ret>y",
         line1("K1ABC", "CT") + line2("K1ABC", "EMA"),
         "3,1,1,2,\"K9OP\",\"B\",\"55\",\"IL\"\r\n",
         {kCT},
         {kEMA}},
    };
    for (const Case& c : cases) {
        ContestRun r;
        r.run("test 6", std::string(kNewLogSetup) + kTwoContacts + c.keys);
        ASSERT_EQ(r.changes.size(), 1u) << c.name << r.dump();
        EXPECT_EQ(r.changes[0].log, c.log) << c.name;
        EXPECT_EQ(r.changes[0].state, c.state) << c.name;
        // The changed log is written by way of TEST.EDT, which must be gone once the correction is
        // complete.
        EXPECT_FALSE(r.dir.exists("TEST.EDT")) << c.name;
        for (int s : c.worked) EXPECT_EQ(gridColour(r, s), 7) << c.name << " " << s << r.dump();
        for (int s : c.needed) EXPECT_EQ(gridColour(r, s), 10) << c.name << " " << s;
        // The browse closed and the entry goes on with the next serial.
        EXPECT_EQ(r.text(14, 2, 12), "Send: # 0003") << c.name;
        EXPECT_EQ(r.text(14, 32, 9), "Rcvd: # _") << c.name << r.dump();
        EXPECT_EQ(r.text(11, 2, 20), std::string(20, ' ')) << c.name;
    }
}

// Before the edit K1ABC's second contact counts nothing, so the score is 8. Once contact 1 becomes
// K1ABD, the later line is the first with its call and brings ME as a third section: 3 x 2 x 3 =
// 18. An edit therefore has to recount the contacts after it, not just its own.
TEST(Corrections, DuplicateCountsAgainWhenItsFirstContactIsEditedAway) {
    ContestRun r;
    std::string keys = kNewLogSetup;
    keys += kTwoContacts;
    keys += "7 q k1abc 10 me<ret>y";  // a duplicate of the first
    // The first contact's call corrected.
    keys += "<up><home><ret><bs><bs><bs><bs><bs><bs><bs><bs><bs><bs><bs>k1abd 72 ct<ret>y";
    r.run("test 6", keys);
    ASSERT_EQ(r.changes.size(), 1u) << r.dump();
    EXPECT_EQ(r.changes[0].log, line1("K1ABD", "CT") + line2("W1AW", "EMA") +
                                    logLine("", "", "0330", "0007", "Q", "K1ABC", "10", "ME"));
    EXPECT_EQ(r.changes[0].state, "4,3,3,18,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    EXPECT_EQ(r.text(6, 71, 7), "      3") << r.dump();
    EXPECT_EQ(gridColour(r, kME), 7);
}

TEST(Corrections, DeleteTheLastContactAndItsSerialIsSentAgain) {
    ContestRun r;
    std::string keys = kNewLogSetup;
    keys += kTwoContacts;
    keys += "<up><up><del>";  // the first contact: refused
    bool refusedShown = false, questionShown = false;
    // Both texts are gone again by the end of the run, so |= keeps a flag set once its text has
    // been seen.
    r.watch = [&](const ScreenModel& screen) {
        refusedShown |= screen.text(15, 2, 36) == "Only the last contact can be deleted";
        questionShown |= screen.text(15, 2, 28) == "Delete contact 0002? (Y/N) _";
    };
    // The refusal leaves the browse open, so Down moves from contact 1 to contact 2, which is the
    // last and may go.
    keys += "<down><del>y";
    keys += "9 a n0ax 11 co<ret>y";
    r.run("test 6", keys);
    EXPECT_TRUE(refusedShown);
    EXPECT_TRUE(questionShown);
    ASSERT_EQ(r.changes.size(), 1u) << r.dump();
    EXPECT_EQ(r.changes[0].log, line1("K1ABC", "CT"));
    // The next serial falls back from 3 to 2, and the contact logged afterwards takes 0002 again.
    EXPECT_EQ(r.changes[0].state, "2,1,1,2,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    ASSERT_EQ(r.commits.size(), 3u);
    EXPECT_EQ(r.commits[2].log,
              line1("K1ABC", "CT") + logLine("", "", "0330", "0009", "A", "N0AX", "11", "CO"));
    EXPECT_EQ(r.commits[2].state, "3,2,2,8,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    EXPECT_EQ(gridColour(r, kEMA), 10);
    EXPECT_EQ(r.text(10, 15, 4), "0002") << r.dump();
}

std::string trimmed(const std::string& text) {
    // For a text of blanks alone the search gives npos, and npos + 1 wraps to 0, so the result is
    // empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// `count` contacts K1AA, K1BA, ... in section CT, on the set-up's band.
std::string contacts(int count) {
    std::string keys;
    // The letter in the call comes from 'a' + i - 1: contact 12 is K1LA. The calls differ, so none
    // is a duplicate, but count must not pass 26, where the letters end.
    for (int i = 1; i <= count; ++i)
        keys += std::to_string(i) + " a k1" + static_cast<char>('a' + i - 1) + "a 72 ct<ret>y";
    return keys;
}

TEST(Corrections, AfterADeletionTheFiguresCountOnlyWhatTheLogHolds) {
    ContestRun r;
    // The rate and band rows read below lie at 26 and 28, so the terminal is made tall enough to
    // hold them.
    r.prepare = [](testing::ScriptedConsole& s) { s.terminal.height = 29; };
    r.run("test 0", std::string(kNewLogSetup) + contacts(12) + "<up><del>y");
    ASSERT_EQ(r.changes.size(), 1u) << r.dump();
    // Eleven of the twelve contacts are left, all within the last ten minutes: 11 x 6 = 66 an hour
    // there, and 11 over the full hour.
    EXPECT_EQ(trimmed(r.text(26, 1, 80)), " Rate  last 10 min: 66/h  last 60 min: 11/h")
        << r.dump();
    EXPECT_EQ(trimmed(r.text(28, 1, 80)), " Bands  160: 0  80: 11  40: 0  20: 0  15: 0  10: 0");
}

TEST(Corrections, AfterDeletingTheOnlyContactOfThisStartTheTimeSinceTheLastIsOffAgain) {
    ContestRun r;
    r.dir.write("TEST", logLine("*3.5", "+2100", "2100", "0001", "A", "W1AA", "11", "CT") +
                            logLine("", "-0106", "0106", "0002", "A", "W2BB", "12", "ENY"));
    r.dir.write("TEST.DAT", "3,2,2,8,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    r.prepare = [](testing::ScriptedConsole& s) { s.terminal.height = 29; };
    // The clock starts at 01:40, and with the new contact deleted the log ends at 0106 again: 34
    // minutes off. The time on runs from 2100 to 0106, which is 4:06, and leaves 19:54 of the 24
    // hours.
    r.run("TEST 0", "x80m<ret>1 a k1abc 72 ct<ret>y<up><del>y", {2026, 11, 8, 1, 40, 0, 0});
    ASSERT_EQ(r.changes.size(), 1u) << r.dump();
    EXPECT_EQ(trimmed(r.text(27, 1, 80)), " Off 0:34  on 4:06 of 24:00  left 19:54") << r.dump();
}

TEST(Corrections, AfterDeletingTheLastOfFiveTheWindowShowsEachContactOnce) {
    ContestRun r;
    r.run("test 6", std::string(kNewLogSetup) + contacts(5) + "<up><del>y");
    ASSERT_EQ(r.changes.size(), 1u) << r.dump();
    EXPECT_EQ(r.text(6, 2, 51), std::string(51, ' ')) << r.dump();
    // The window has five rows, 6 to 10, filled from the bottom. Four contacts leave row 6 blank
    // and put 0001 on row 7, hence row - 6.
    for (int row = 7; row <= 10; ++row)
        EXPECT_EQ(r.text(row, 15, 4), formatSerial(row - 6)) << row << r.dump();
    EXPECT_EQ(r.text(11, 2, 51), std::string(51, ' '));
}

TEST(Corrections, RowFourteenNamesTheContactBeingEditedUntilTheEditEnds) {
    struct Case {
        const char* name;
        const char* keys;  // after the edit of contact 1 is opened
    } cases[] = {
        {"replaced", "<bs><bs>me<ret>y"},
        {"kept at the question", "<bs><bs>me<ret>n<esc>"},
        {"left with Esc", "<bs><esc><esc>"},
    };
    for (const Case& c : cases) {
        ContestRun r;
        std::vector<std::string> rows;
        r.watch = [&](const ScreenModel& screen) {
            const std::string row = screen.text(14, 2, 30);
            // A row is recorded only while the entry field shows beside it and only when it
            // differs from the last one. Redraws after each key and the Y/N questions therefore
            // add nothing to the list.
            if (screen.text(14, 32, 8) == "Rcvd: # " && (rows.empty() || rows.back() != row))
                rows.push_back(row);
        };
        r.run("test 6", std::string(kNewLogSetup) + kTwoContacts + "<up><up><ret>" + c.keys);
        EXPECT_EQ(rows, (std::vector<std::string>{
                            "Send: # 0001 B K9OP 55 IL     ", "Send: # 0002 B K9OP 55 IL     ",
                            "Send: # 0003 B K9OP 55 IL     ", "Edit: # 0001 B K9OP 55 IL     ",
                            "Send: # 0003 B K9OP 55 IL     "}))
            << c.name << r.dump();
        // Column 2 is the label and column 10 the first digit of the serial; both must be back in
        // their usual colours after the edit.
        EXPECT_EQ(r.colour(14, 2), 15) << c.name;
        EXPECT_EQ(r.colour(14, 10), 7) << c.name;
    }
}

TEST(Corrections, EscapeAndNoLeaveEverythingAsItWas) {
    ContestRun r;
    std::string keys = kNewLogSetup;
    keys += kTwoContacts;
    keys += "<up><ret><bs>x<esc>";      // the edit abandoned
    keys += "<ret><ret>n";              // refused at the question
    keys += "<del>n";                   // the deletion refused
    // Down on the last contact closes the browse, so the next Up has to open it afresh before Esc
    // leaves it.
    keys += "<pgup><pgdn><end><down>";  // Down past the last contact leaves
    keys += "<up><esc>";
    r.run("test 6", keys);
    EXPECT_TRUE(r.changes.empty());
    EXPECT_EQ(r.dir.read("TEST"), line1("K1ABC", "CT") + line2("W1AW", "EMA"));
    EXPECT_EQ(r.dir.read("TEST.DAT"), r.commits.back().state);
    EXPECT_EQ(r.text(14, 32, 9), "Rcvd: # _") << r.dump();
    EXPECT_EQ(r.text(10, 31, 4), "W1AW");
    EXPECT_EQ(r.colour(10, 31), 7);
}

TEST(Corrections, AQuitInTheBrowseOrAnEditLeavesTheSummaryAsItIs) {
    const std::string contact = std::string(kNewLogSetup) + "123 a k1abc 72 ct<ret>y";
    // Gives the whole screen after a quit as one string. Comparing it with a quit from the plain
    // entry shows any leftover of the browse or the edit, without spelling out the summary.
    auto summary = [&](const char* keys) {
        ContestRun r;
        r.run("test 6", contact + keys);
        EXPECT_TRUE(r.ended) << keys << r.dump();
        std::string rows;
        for (int row = 1; row <= kScreenRows; ++row) rows += r.s->screen().rowText(row) + "\n";
        return rows;
    };
    const std::string plain = summary("<f10>y<ret>q");
    EXPECT_EQ(summary("<up><f10>y<ret>q"), plain);
    EXPECT_EQ(summary("<up><ret><f10>y<ret>q"), plain);
}

TEST(Corrections, PrinterLogPrintsTheChangedContactWithItsMark) {
    ContestRun r;
    std::string keys = kNewLogSetup;
    keys += "<f3>";
    keys += kTwoContacts;
    keys +=
        "<up><up><ret><bs><bs>me<ret>y"
        "<up><del>y";
    r.run("test 6", keys);
    // Two lines come from the logging, then one for each correction. The first two stay as
    // printed; a change is added below them.
    ASSERT_EQ(r.s->printer.lines.size(), 4u) << r.dump();
    EXPECT_EQ(r.s->printer.lines[2],
              "*3.5  +0330  0330  0001  0123  A   K1ABC       72  ME      EDITED");
    EXPECT_EQ(r.s->printer.lines[3],
              "             0330  0002  0005  B   W1AW        55  EMA     DELETED");
}

TEST(Corrections, FailedWriteKeepsTheEditForTheRetryAndForTheQuit) {
    ContestRun r;
    FaultyFileSystem files;
    // The run does its file work through this object, so the watcher can break the disk and mend
    // it between two screens.
    r.options.files = &files;
    bool saidWhy = false;
    r.watch = [&](const ScreenModel& screen) {
        // The disk fails as the replacement is confirmed, and comes back for the quit.
        if (screen.text(15, 2, 7) == "Replace") files.failEvery("fsync", EIO);
        saidWhy |= screen.rowText(13).starts_with("Cannot write TEST.EDT: Input/output error  ");
        if (screen.text(13, 20, 15) == "Are you SURE???") files.heal();
    };
    std::string keys = kNewLogSetup;
    keys += kTwoContacts;
    keys += "<up><up><ret><bs><bs>me<ret>y";
    keys += " <f10>y<ret>q";  // one retry that fails again, then the quit from the prompt
    r.run("test 6", keys);
    EXPECT_TRUE(saidWhy) << r.dump();
    EXPECT_TRUE(r.ended) << r.dump();
    // The quit adds the off time -0330 to the last contact, so line2 does not fit here. ME in the
    // first line shows that the edit outlived both failed writes.
    EXPECT_EQ(r.dir.read("TEST"), line1("K1ABC", "ME") + logLine("", "-0330", "0330", "0005", "B",
                                                                 "W1AW", "55", "EMA"));
    EXPECT_EQ(r.dir.read("TEST.DAT"), "3,2,2,8,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    EXPECT_FALSE(r.dir.exists("TEST.EDT"));
}

TEST(Corrections, BrowseShowsTheWholeLogWithTheChosenContactReversed) {
    ContestRun r;
    std::string keys = kNewLogSetup;
    for (int i = 1; i <= 8; ++i)
        keys += std::to_string(i) + " a k" + std::to_string(i) + "aa 72 ct<ret>y";
    // Up chooses contact 8, Page Up goes back five to 3, and Up reaches 2.
    keys += "<up><pgup><up>";
    ScreenModel shown;  // the last screen the operator saw, in the browse
    // Each call overwrites the copy, which ends as the last screen watched. The run's own screen
    // has left the browse by the time it is read.
    r.watch = [&](const ScreenModel& screen) { shown = screen; };
    r.run("test 6", keys);
    // Contact 2 chosen: contacts 2 to 6 in view, the chosen one on row 6 in black on grey.
    EXPECT_EQ(shown.text(6, 15, 4), "0002") << r.dump();
    EXPECT_EQ(shown.text(10, 15, 4), "0006");
    EXPECT_EQ(shown.at(6, 15).fg, 0);
    EXPECT_EQ(shown.at(6, 15).bg, 7);
    EXPECT_EQ(shown.at(7, 15).bg, 0);
    EXPECT_NE(shown.text(11, 2, 51).find("Esc back"), std::string::npos);
    // Leaving gives the last five back.
    EXPECT_EQ(r.text(10, 15, 4), "0008");
    EXPECT_EQ(r.s->screen().at(6, 15).bg, 0);
}

}  // namespace
}  // namespace logvane

namespace logvane {
namespace {

// Each case logs K1ABC first and then types a second line, whose parts may come in another order
// or run together. The row must appear once the whole call stands in the line, and go when the
// call changes or the line is logged or dropped.
TEST(WorkedBefore, RowFifteenShowsTheEarlierContactWhileTheCallIsTyped) {
    const std::string shownText = "Worked before as 0001: 0123 A K1ABC 72 CT  80M 0330";
    struct Case {
        const char* typed;
        bool shown;
    } cases[] = {
        {"k1abc", true},
        {"123 a k1abc", true},
        {"k1abc 72 ct", true},
        {"72 ct a 123 k1abc", true},
        {"123a72ct k1abc", true},
        {"k1abc a72ct", true},
        {"k1ab", false},       // not in the log: the row stays blank
        {"k1abc<bs>", false},  // the call changed
        {"k1abcd", false},
        {"k1abc 5 b 72 ct<ret>", true},        // kept while the (Y/N) is asked
        {"k1abc 5 b 72 ct<ret>n", false},      // the line dropped
        {"k1abc 5 b 72 ct<ret>y", false},      // the duplicate logged
        {"k1abc 5 b 72 ct<ret><f7>x", false},  // the exchange entered again
    };
    for (const Case& c : cases) {
        ContestRun r;
        ScreenModel shown;
        r.watch = [&](const ScreenModel& screen) { shown = screen; };
        r.run("test 6", std::string(kNewLogSetup) + "123 a k1abc 72 ct<ret>y" + c.typed);
        const std::string row = shown.text(15, 2, static_cast<int>(shownText.size()));
        if (c.shown) {
            EXPECT_EQ(row, shownText) << c.typed;
            EXPECT_EQ(shown.colour(15, 2), 12) << c.typed;
        } else {
            // As many blanks as the text is long are expected, so a partly cleared row fails too.
            EXPECT_EQ(row, std::string(shownText.size(), ' ')) << c.typed;
        }
    }
}

}  // namespace
}  // namespace logvane
