/*
 * Runs the whole program on scripted keys and checks what the printer log, the band key, the
 * last-five window, the section grid and the F1 dupe check leave behind. A run takes the command
 * line and the keys; afterwards the commits, the printed lines, the tones and the final screen can
 * be read. Messages that vanish again are caught by the watch callback, which sees screens during
 * the run and therefore has to be set before it. The test directory outlives a run, so a second
 * run on the same fixture resumes the log.
 */
#include <gtest/gtest.h>

#include "run_fixture.h"

namespace logvane {
namespace {

using testing::ContestRun;
using testing::kNewLogSetup;
using testing::logLine;

// Three contacts are saved but two are printed, because F3 turns the printer on at the first
// confirmation and off again before the third line.
TEST(PrinterLog, OffAtEveryStartAndF3AtTheConfirmationDecidesTheContact) {
    ContestRun r;
    std::string keys = kNewLogSetup;
    keys += "1 a k1abc 11 ct<ret><f3>y";  // switched on while (Y/N) waits: printed
    keys += "2 b k1abc 22 ct<ret>y";      // a duplicate is printed too
    keys += "<f3>3 q w1aw 33 ema<ret>y";  // switched off again: not printed
    r.run("TEST 6", keys);
    ASSERT_EQ(r.commits.size(), 3u);
    const auto& printed = r.s->printer.lines;
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].size(), 57u);
    EXPECT_EQ(printed[0].substr(19, 4), "0001");
    // Offsets count from 0: the band mark at 0, the offset at 6, the UTC time at 13 and the serial
    // at 19, with two blanks between them.
    EXPECT_EQ(printed[0].substr(0, 17), "*3.5  +0330  0330");
    EXPECT_EQ(printed[1].substr(19, 4), "0002");
    // The call is padded to ten characters: five of K1ABC and five blanks.
    EXPECT_EQ(printed[1].substr(35, 10), "K1ABC     ");
    EXPECT_EQ(r.text(9, 75, 3), "OFF");

    // A resumed log starts with the printer log off whatever the last run did.
    r.run("TEST 6", "x80m<ret>");
    // Columns 71 to 77, so the four columns left of OFF must be blank as well.
    EXPECT_EQ(r.text(9, 71, 7), "    OFF");
}

// The printer fails until its message is seen on the screen, and then recovers. The line lost with
// contact 1 is not sent again, so the one line printed is 0002, and both contacts are saved all
// the same.
TEST(PrinterLog, APrinterThatCannotTakeALineIsReportedStaysOnAndPrintsNothingTwice) {
    ContestRun r;
    bool flashed = false;
    r.prepare = [](testing::ScriptedConsole& s) { s.printer.failWith = "out of paper"; };
    r.watch = [&](const ScreenModel& screen) {
        if (screen.text(13, 25, 17) == "Printer not ready") {
            flashed = true;
            // Cleared from inside the run, so that the second contact meets a working printer.
            r.s->printer.failWith.reset();
        }
    };
    r.run("TEST 6", std::string(kNewLogSetup) +
                        "<f3>"
                        "1 a k1abc 11 ct<ret>y"
                        "2 a w1aw 22 ema<ret>y");
    EXPECT_TRUE(flashed);
    ASSERT_EQ(r.commits.size(), 2u);
    ASSERT_EQ(r.s->printer.lines.size(), 1u);
    EXPECT_EQ(r.s->printer.lines[0].substr(19, 4), "0002");
    // Right-aligned in the same field as OFF: ON takes columns 76 and 77.
    EXPECT_EQ(r.text(9, 76, 2), "ON");
}

TEST(BandChange, F5WhileTypingKeepsTheLineAndMarksTheNextRecord) {
    ContestRun r;
    bool message = false;
    r.watch = [&](const ScreenModel& screen) {
        // Latched with |=, since later screens no longer carry the message.
        message |= screen.text(13, 23, 22) == "Active Band is now 40M";
    };
    r.run("TEST 6", std::string(kNewLogSetup) +
                        "1 a k1<f5>abc 11 ct<ret>y"
                        "2 a w1aw 22 ema<ret>y");
    EXPECT_TRUE(message);
    ASSERT_EQ(r.commits.size(), 2u);
    EXPECT_EQ(r.commits[0].log, logLine("*7", "+0330", "0330", "0001", "A", "K1ABC", "11", "CT"));
    // The log text holds all records so far at 53 characters apiece, so offset 53 is the band
    // field of the second. It is blank because the band did not change after contact 1.
    EXPECT_EQ(r.commits[1].log.substr(53, 4), "    ");
    EXPECT_EQ(r.text(11, 75, 3), "40M");
}

// Six presses lead from 80M round to 80M. The mark follows from the band at the contact and not
// from F5 having been pressed, so record 2 stays unmarked.
TEST(BandChange, SixPressesComeBackWithoutABandMark) {
    ContestRun r;
    r.run("TEST 6", std::string(kNewLogSetup) +
                        "1 a k1abc 11 ct<ret>y"
                        "<f5><wait 600><f5><wait 600><f5><wait 600>"
                        "<f5><wait 600><f5><wait 600><f5><wait 600>"
                        "2 a w1aw 22 ema<ret>y");
    ASSERT_EQ(r.commits.size(), 2u);
    EXPECT_EQ(r.commits[1].log.substr(53, 4), "    ");
    EXPECT_EQ(r.text(11, 75, 3), "80M");
}

TEST(LastFive, AResumedLogShowsItsLastFiveAtOnceAndTheGridItsWorkedSections) {
    ContestRun r;
    std::string old;
    // Seven contacts, the first with the band mark and the last with a second section, VA.
    for (int n = 1; n <= 7; ++n)
        old += logLine(n == 1 ? "*3.5" : "", "", "0100", formatSerial(n), "A",
                       "W" + std::to_string(n) + "AA", "72", n == 7 ? "VA" : "CT");
    r.dir.write("TEST", old);
    // Starts with 8, one past the last serial in the log, in step with the "Send: # 0008" expected
    // below.
    r.dir.write("TEST.DAT", "8,2,7,28,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    r.run("TEST 6", "x80m<ret>");
    // Of seven contacts the last five are 3 to 7, on rows 6 to 10; row 11 below them must be
    // blank.
    EXPECT_EQ(r.text(6, 15, 4), "0003");
    EXPECT_EQ(r.text(10, 15, 4), "0007");
    EXPECT_EQ(r.text(10, 31, 4), "W7AA");
    EXPECT_EQ(r.text(11, 2, 51), std::string(51, ' '));
    EXPECT_EQ(r.colour(16, 4), 7);   // CT worked
    EXPECT_EQ(r.colour(17, 4), 10);  // EMA needed
    EXPECT_EQ(r.text(14, 2, 12), "Send: # 0008");
}

// The reverse of the resumed log above: here EMA is worked and takes colour 7, while CT is still
// needed and keeps 10.
TEST(Grid, ANewMultiplierTurnsItsCellWhiteAtTheNextContact) {
    ContestRun r;
    r.run("TEST 6", std::string(kNewLogSetup) + "1 a k1abc 11 ema<ret>y");
    EXPECT_EQ(r.text(17, 4, 3), "EMA");
    EXPECT_EQ(r.colour(17, 4), 7);
    EXPECT_EQ(r.colour(16, 4), 10);
}

}  // namespace
}  // namespace logvane

namespace logvane {
namespace {

TEST(DupeCheck, F1AnswersForTheCallOnTheLineAndOnlyWhileTheLineIsTyped) {
    testing::ContestRun r;
    // The changes on row 13 in order, with "-" for the row going blank. Repeated screens add
    // nothing, and blank rows before the first word are left out.
    std::vector<std::string> flashes;
    r.watch = [&](const ScreenModel& screen) {
        for (const char* word : {"DUPE", "NEEDED"}) {
            const std::string row = screen.rowText(13);
            if (row.find(word) != std::string::npos && (flashes.empty() || flashes.back() != word))
                flashes.push_back(word);
        }
        if (screen.rowText(13).find_first_not_of(' ') == std::string::npos && !flashes.empty() &&
            flashes.back() != "-")
            flashes.push_back("-");
    };
    std::string keys = testing::kNewLogSetup;
    keys += "1 a k1abc 11 ct<ret>y";
    keys += "2 a k1abc<f1><wait 600><esc>";        // the call after the number: a dupe
    keys += "q w1aw 22<ret>y<f1><ret><wait 600>";  // F1 at the number prompt: a refused key
    keys +=
        "5<ret>"
        "ema<ret>";
    r.run("TEST 6", keys);
    ASSERT_EQ(r.commits.size(), 2u);
    // The second F1, at the number prompt, must add no answer; the tone looked for below is its
    // sole trace.
    EXPECT_EQ(flashes, (std::vector<std::string>{"DUPE", "-"}));
    const auto& tones = r.s->speaker.tones;
    EXPECT_NE(std::find(tones.begin(), tones.end(), "L64EA"), tones.end());
}

// F1 on the empty received line, then the first character: NEEDED at once, without a second key.
TEST(DupeCheck, F1OnTheEmptyLineIsServedWithTheFirstCharacter) {
    testing::ContestRun r;
    bool needed = false;
    r.watch = [&](const ScreenModel& screen) {
        needed |= screen.rowText(13).find("NEEDED") != std::string::npos;
    };
    // No time passes after the K: the answer may not wait for another key or the clock.
    r.prepare = [](testing::ScriptedConsole& s) { s.terminal.graceMs = 0; };
    // The script ends at the K without a quit. The log is empty, so the call cannot be a dupe.
    r.run("TEST 6", std::string(testing::kNewLogSetup) + "<f1>k");
    EXPECT_TRUE(needed) << r.dump();
}

}  // namespace
}  // namespace logvane
