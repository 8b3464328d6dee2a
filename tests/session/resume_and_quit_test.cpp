/*
 * Tests what survives on disk when a contest run is resumed, quit, hit by file errors or stopped
 * dead. The tests plant or produce TEST, TEST.DAT and TEST.FRQ, drive the whole program with a key
 * script, and compare the files byte for byte. One ContestRun keeps its folder between calls of
 * run(), so a second call on it is a restart over what the first left, with a new console and
 * empty commit lists. The `watch` hook is copied when run() starts, so it must be set before the
 * call. Errors and crashes come from a FaultyFileSystem handed in through the options, which must
 * outlive the run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "run_fixture.h"
#include "storage/log_file.h"
#include "storage/log_replacement.h"
#include "storage/state_file.h"
#include "support/faulty_file_system.h"
#include "support/records.h"

namespace logvane {
namespace {

using testing::ContestRun;
using testing::kNewLogSetup;
using testing::logLine;
using testing::makeRecord;

std::size_t lineCount(const std::string& bytes) { return splitLogLines(bytes).size(); }

// The state line starts with next serial, multipliers, valid contacts and score, the score being 2
// x multipliers x contacts. The old log has CT and VA, so 2 x 2 x 120 = 480. Of the three
// additions two are valid and EMA is the one new multiplier; NH comes with the duplicate W1AA and
// does not count. That leaves 3 multipliers and 122 contacts, 2 x 3 x 122 = 732, while the next
// serial still moves on by three to 124.
TEST(Resume, HundredTwentyContactsPlusThreeAreRewrittenAsOneHundredTwentyThree) {
    ContestRun r;
    std::string old;
    for (int n = 1; n <= 120; ++n)
        old += logLine(n == 1 ? "*3.5" : "", n == 1 ? "+0100" : "", "0100", formatSerial(n), "A",
                       "W" + std::to_string(n) + "AA", "72", n % 2 ? "CT" : "VA");
    r.dir.write("TEST", old);
    r.dir.write("TEST.DAT", "121,2,120,480,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    std::string keys = "x80m<ret>";
    keys +=
        "1 a k1new 11 ema<ret>y"
        "2 a k2new 11 ema<ret>y"
        "3 a w1aa 11 nh<ret>y";
    keys +=
        "<f10>y<ret>"
        "q";
    std::vector<std::string> sends;
    // Keeps one entry per change of the prompt, since the screen is presented many times with the
    // same text. The first entry is then the serial offered before anything was typed.
    r.watch = [&](const ScreenModel& screen) {
        std::string send = screen.text(14, 2, 12);
        if (send.substr(0, 8) == "Send: # " && (sends.empty() || sends.back() != send))
            sends.push_back(send);
    };
    r.run("TEST 6", keys);
    ASSERT_TRUE(r.ended) << r.dump();
    ASSERT_FALSE(sends.empty());
    EXPECT_EQ(sends.front(), "Send: # 0121");
    const std::string bytes = r.dir.read("TEST");
    ASSERT_EQ(lineCount(bytes), 123u);
    // The quit rewrites the log, so the earlier lines must come back unchanged, byte for byte.
    EXPECT_EQ(bytes.substr(0, old.size()), old);
    // The band field stays blank because the old log already ends on 80 m. The session's first
    // contact carries the start mark +0330 and its last the end mark -0330. The times come from
    // the fixture's 21:30 local start plus the 6 hours on the command line. 0001 to 0003 are the
    // numbers typed as received, not the serials sent.
    EXPECT_EQ(bytes.substr(old.size()),
              logLine("", "+0330", "0330", "0001", "A", "K1NEW", "11", "EMA") +
                  logLine("", "", "0330", "0002", "A", "K2NEW", "11", "EMA") +
                  logLine("", "-0330", "0330", "0003", "A", "W1AA", "11", "NH"));
    // Counts go on from the state file: EMA is new, W1AA was logged before (a duplicate).
    EXPECT_EQ(r.dir.read("TEST.DAT"), "124,3,122,732,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
}

// A state line with next serial 1 and zero counts agrees with a missing log, so the start goes
// straight to the band question and takes the exchange from the file.
TEST(Resume, StateFileWithoutLogRestoresTheExchangeAndStartsAtOne) {
    ContestRun r;
    r.dir.write("TEST.DAT", "1,0,0,0,\"K1ABC\",\"A\",\"72\",\"CT\"\r\n");
    bool askedSetUp = false;
    r.watch = [&](const ScreenModel& screen) {
        askedSetUp |= screen.text(18, 1, 10) == "What is yo";
    };
    r.run("TEST 6", "x80m<ret>");
    EXPECT_FALSE(askedSetUp);
    EXPECT_EQ(r.text(14, 2, 26), "Send: # 0001 A K1ABC 72 CT");
    EXPECT_EQ(r.text(11, 12, 33), "New File ... no previous contacts");
}

// A missing log is a log of no lines: a state file that counts contacts disagrees with it as
// with an empty log file, and the operator chooses.
TEST(Resume, AStateFileThatCountsContactsWithNoLogBesideItIsSaidAndRecountedOnlyWhenAsked) {
    const std::string stateLine = "6,2,5,20,\"K9OP\",\"B\",\"55\",\"IL\"\r\n";
    for (const bool emptyLogFile : {false, true}) {
        for (const bool recount : {false, true}) {
            SCOPED_TRACE(std::string(emptyLogFile ? "an empty log file" : "no log file") +
                         (recount ? ", recounted" : ", left"));
            ContestRun r;
            if (emptyLogFile) r.dir.write("TEST", "");
            r.dir.write("TEST.DAT", stateLine);
            std::string question;
            r.watch = [&](const ScreenModel& screen) {
                // Row 24 identifies the question; its text is in the row above, which is kept for
                // the comparison after the run.
                if (screen.text(24, 1, 8) == "Press Y ") question = screen.rowText(23);
            };
            r.run("TEST 6", std::string("x80m<ret>") + (recount ? "y" : "n"));
            EXPECT_EQ(question,
                      fixedWidth("TEST.DAT counts 5 contacts, but TEST holds 0 lines.", 80));
            // Neither answer may create a log that was not there, nor remove an empty one that
            // was.
            EXPECT_EQ(r.dir.exists("TEST"), emptyLogFile);
            if (recount) {
                EXPECT_EQ(r.text(14, 2, 25), "Send: # 0001 B K9OP 55 IL");
                EXPECT_EQ(r.dir.read("TEST.DAT"), "1,0,0,0,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
            } else {
                // Declining ends the program with status 1 and leaves the state line as it was, so
                // the counts are still there for the operator to look into.
                ASSERT_TRUE(r.ended) << r.dump();
                EXPECT_EQ(r.status, 1);
                EXPECT_EQ(r.dir.read("TEST.DAT"), stateLine);
            }
        }
    }
}

TEST(Resume, TemporariesThatAKillInAChangeLeftAreRemovedAtStart) {
    ContestRun r;
    r.dir.write("TEST.DAT", "1,0,0,0,\"K1ABC\",\"A\",\"72\",\"CT\"\r\n");
    for (const char* name : {"TEST.EDT.logvane-tmp.a1b2c3", "TEST.FRQ.logvane-tmp.a1b2c3",
                             "TEST.DAT.logvane-tmp.a1b2c3", "TEST.logvane-tmp.a1b2c3"})
        r.dir.write(name, "HALF");
    // Shares the suffix but belongs to another log, so the clean-up must match on the log's own
    // file names and not on the suffix alone.
    r.dir.write("OTHER.FRQ.logvane-tmp.a1b2c3", "NOT THIS LOG'S");
    r.run("TEST 6", "x80m<ret>");
    EXPECT_EQ(r.text(14, 2, 12), "Send: # 0001");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(r.dir.path()))
        left.push_back(entry.path().filename().string());
    // A directory iterator gives names in no specified order, so they are sorted before the exact
    // comparison.
    std::sort(left.begin(), left.end());
    // The run logged nothing, so its lock file went with it.
    EXPECT_EQ(left, (std::vector<std::string>{"OTHER.FRQ.logvane-tmp.a1b2c3", "TEST.DAT"}));
}

// The blank line takes up a number like a contact: two lines, next serial 3. Neither line counts
// as valid, which is why the state file's zero counts are accepted without a question.
TEST(Resume, EmptyBlankAndInvaliLinesLoadWithoutStopping) {
    ContestRun r;
    r.dir.write("TEST",
                "\r\n" + logLine("*7", "+0100", "0100", "0001", "A", "K1ABC", "72", "Invali"));
    r.dir.write("TEST.DAT", "3,0,0,0,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    r.run("TEST 6", "x40m<ret>");
    EXPECT_EQ(r.text(14, 2, 12), "Send: # 0003");
    EXPECT_EQ(r.colour(16, 4), 10);  // CT still needed
}

TEST(Resume, DamagedStateFileIsRefusedAndNothingChanges) {
    ContestRun r;
    r.dir.write("TEST.DAT", "1,0,X");
    // The q answers the closing "Press any key" prompt; the band question is not reached.
    r.run("TEST 6", "xq");
    ASSERT_TRUE(r.ended) << r.dump();
    EXPECT_NE(r.text(23, 1, 80).find("TEST.DAT"), std::string::npos);
    EXPECT_EQ(r.text(24, 1, 34), "Press any key to return to DOS... ");
    EXPECT_EQ(r.dir.read("TEST.DAT"), "1,0,X");
    EXPECT_FALSE(r.dir.exists("TEST"));
}

// An edit stopped after the log's rename, while it wrote the state file over in place, leaves
// the state file's whole new line only in the note: the start writes it from there before it
// reads the file, rather than refusing what the stop (here a power cut's zeros) left of it.
TEST(Resume, AStateFileDamagedInAStoppedEditIsWrittenFromItsNoteNotRefused) {
    ContestRun r;
    QsoLog before;
    before.append(makeRecord("*3.5", "+2130", "2130", "0001", "A", "K1ABC", "72", "CT"));
    before.append(makeRecord("", "", "2131", "0002", "B", "W1AW", "55", "EMA"));
    before.append(makeRecord("", "", "2132", "0003", "Q", "K1ABC", "72", "CT"));
    ContestState old;
    old.nextSerial = 4;
    old.multiplierCount = old.validQsoCount = 2;
    old.score = 8;
    old.ownCall = "K9OP";
    old.ownPrecedence = "B";
    old.ownCheck = "55";
    old.ownSection = "IL";
    QsoLog after = before;
    // The edit also changes the standing of a contact it does not touch. Before it, contact 3
    // repeats K1ABC, leaving 2 valid contacts and the multipliers CT and EMA, 2 x 2 x 2 = 8. With
    // contact 1 turned into K1ABD in ME, contact 3 is no longer a duplicate and brings CT back, so
    // there are 3 contacts and 3 multipliers, 2 x 3 x 3 = 18.
    after.replace(1, makeRecord("*3.5", "+2130", "2130", "0001", "A", "K1ABD", "72", "ME"));
    ContestState edited = old;
    edited.multiplierCount = edited.validQsoCount = 3;
    edited.score = 18;
    const std::string oldState = formatStateLine(old) + "\r\n";
    const auto writeOld = [&] {
        r.dir.write("TEST", logFileBytes(before));
        r.dir.write("TEST.DAT", oldState);
    };
    writeOld();
    // A stop after the log's rename and its folder's sync, before the state file is touched.
    FaultyFileSystem counting;
    // A full pass on a double that does not fail, made to record the order of the file calls. The
    // stop is worked out from that list, so it follows the rename if earlier calls are added or
    // removed.
    ASSERT_FALSE(LogReplacement(counting, "TEST", "TEST.DAT", after, edited).run());
    const std::vector<std::string>& calls = counting.callNames();
    // The index from find counts from 0 and the crash calls from 1, so the rename is call index +
    // 1 and the stop falls three calls after it. With the rename at index 5, it is the sixth call
    // and the stop is at the ninth.
    const int stop =
        static_cast<int>(std::find(calls.begin(), calls.end(), "rename") - calls.begin()) + 4;
    // The counting pass really replaced the files, so the old pair is put back before the pass
    // that crashes.
    writeOld();
    FaultyFileSystem files;
    files.crashAtCall(stop);
    EXPECT_THROW(LogReplacement(files, "TEST", "TEST.DAT", after, edited).run(), SimulatedCrash);
    // Checks that the stop fell in the intended window: the log is already the new one and the
    // note still exists. Outside it the rest of the test would prove nothing about the note.
    ASSERT_EQ(r.dir.read("TEST"), logFileBytes(after));
    ASSERT_TRUE(r.dir.exists("TEST.EDT"));
    r.dir.write("TEST.DAT", std::string(oldState.size(), '\0'));

    r.run("TEST 6", "x80m<ret>");
    EXPECT_EQ(r.text(14, 2, 12), "Send: # 0004") << r.dump();
    EXPECT_EQ(r.dir.read("TEST.DAT"), formatStateLine(edited) + "\r\n");
    EXPECT_FALSE(r.dir.exists("TEST.EDT"));
}

// The three backspaces erase exactly the "w1a" typed before F10. Had the n of the answer reached
// the entry line, a letter would be left over and the logged call would not be K1ABC. The call
// field starts at byte 29 of a log line.
TEST(Quit, DeclinedInTheMiddleOfALineLeavesItIntact) {
    ContestRun r;
    std::string keys = kNewLogSetup;
    keys += "w1a<f10>n<ret>";
    keys += "<bs><bs><bs>k1abc 1 a 11 ct<ret>y";
    bool asked = false;
    r.watch = [&](const ScreenModel& screen) {
        asked |= screen.text(13, 20, 24) == "Are you SURE??? (Y/N) \xAF ";
    };
    r.run("TEST 6", keys);
    EXPECT_TRUE(asked);
    ASSERT_EQ(r.commits.size(), 1u);
    EXPECT_EQ(r.commits[0].log.substr(29, 10), "K1ABC     ");
    EXPECT_EQ(r.text(13, 1, 80), std::string(80, ' '));
}

// With no contacts there is no log to rewrite, so the saving message must not appear and no TEST
// file may be made, yet the set-up is kept in TEST.DAT for the next start.
TEST(Quit, EmptyLogWritesOnlyTheStateFile) {
    ContestRun r;
    bool saving = false;
    r.watch = [&](const ScreenModel& screen) {
        saving |= screen.text(13, 15, 27) == "Standbye...Saving Data File";
    };
    r.run("TEST 6", std::string(kNewLogSetup) + "<f10>y<ret>q");
    ASSERT_TRUE(r.ended) << r.dump();
    EXPECT_FALSE(saving);
    EXPECT_FALSE(r.dir.exists("TEST"));
    EXPECT_EQ(r.dir.read("TEST.DAT"), "1,0,0,0,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    EXPECT_EQ(r.text(5, 58, 7), "      0");
    EXPECT_EQ(r.text(15, 61, 4), "TEST");
}

// The command line's number is the hours added to local time to get UTC. From 20:30 on 31
// December, -5 gives 15:30 the same day, and 6 gives 02:30 on 1 January, where both the day and
// the year must roll over. The second run resumes from the state file the first one wrote, so its
// script answers just the band question.
TEST(Quit, SummaryDateIsTheUtcDateAcrossAYearEnd) {
    ContestRun r;
    r.run("TEST -5", std::string(kNewLogSetup) + "<f10>y<ret>q", {2026, 12, 31, 20, 30, 0, 0});
    EXPECT_EQ(r.text(1, 10, 60), "ARRL Sweepstakes Session Summary at 15:30 UTC  on 12-31-2026");
    r.run("TEST 6", std::string("x80m<ret>") + "<f10>y<ret>q", {2026, 12, 31, 20, 30, 0, 0});
    EXPECT_EQ(r.text(1, 10, 60), "ARRL Sweepstakes Session Summary at 02:30 UTC  on 01-01-2027");
}

TEST(WriteFailure, CommitShowsTheFileAndReasonAndRetriesOnAKey) {
    ContestRun r;
    FaultyFileSystem files;
    r.options.files = &files;
    bool shown = false;
    r.watch = [&](const ScreenModel& screen) {
        const std::string row13 = screen.rowText(13);
        if (row13.starts_with("Cannot write TEST") &&
            row13.find(": No space left on device") != std::string::npos &&
            screen.text(15, 2, 37) == "Press a key to try again, F10 to quit") {
            shown = true;
            // The disk comes back as soon as the message is on screen, so the r that follows is a
            // retry that succeeds.
            files.heal();
        }
    };
    files.failEvery("write", ENOSPC);
    r.run("TEST 6", std::string(kNewLogSetup) +
                        "1 a k1abc 11 ct<ret>y"
                        "r"
                        "<f10>y<ret>q");
    ASSERT_TRUE(r.ended) << r.dump();
    EXPECT_TRUE(shown);
    // A failed attempt followed by a retry must count as one commit, with the contact logged once.
    ASSERT_EQ(r.commits.size(), 1u);
    EXPECT_EQ(r.commits[0].log, logLine("*3.5", "+0330", "0330", "0001", "A", "K1ABC", "11", "CT"));
    EXPECT_EQ(r.commits[0].state, "2,1,1,2,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
}

TEST(WriteFailure, QuitFromAFailedCommitSavesEverythingOnceTheDiskIsBack) {
    ContestRun r;
    FaultyFileSystem files;
    r.options.files = &files;
    int shown = 0;
    bool failing = false;
    r.watch = [&](const ScreenModel& screen) {
        // From the main screen on: the lock is taken by then.
        if (!failing && screen.text(14, 2, 8) == "Send: # ") {
            // Failing starts at the first main screen, so the commit is the first thing to meet
            // it. The flag stops a later update, which may still show the same prompt, from
            // breaking the disk again after heal().
            files.failEvery("open", EACCES);
            failing = true;
        }
        if (screen.text(13, 1, 12) == "Cannot write") ++shown;
        if (screen.text(13, 20, 15) == "Are you SURE???") files.heal();
    };
    r.run("TEST 6", std::string(kNewLogSetup) +
                        "1 a k1abc 11 ct<ret>y"
                        "<f10>y<ret>"
                        "q");
    ASSERT_TRUE(r.ended) << r.dump();
    // The count goes up at each screen update that shows the message, not once per failure, so
    // just a lower bound can be checked.
    EXPECT_GE(shown, 1);
    // The single contact is both first and last of the session; the quit leaves the end mark -0330
    // where the commit would have put +0330.
    EXPECT_EQ(r.dir.read("TEST"),
              logLine("*3.5", "-0330", "0330", "0001", "A", "K1ABC", "11", "CT"));
    EXPECT_EQ(r.dir.read("TEST.DAT"), "2,1,1,2,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
}

TEST(WriteFailure, FailedQuitRewriteLeavesTheOldFilesAndCanLeaveUnsaved) {
    ContestRun r;
    FaultyFileSystem files;
    r.options.files = &files;
    r.run("TEST 6", std::string(kNewLogSetup) + "1 a k1abc 11 ct<ret>y");
    const std::string logBefore = r.dir.read("TEST");
    const std::string stateBefore = r.dir.read("TEST.DAT");
    bool offered = false;
    r.watch = [&](const ScreenModel& screen) {
        offered |= screen.text(15, 2, 46) == "Press a key to try again, F10 to leave unsaved";
    };
    // Set after the first run, whose contact is safely in the files, so it is the rewrite at quit
    // that fails. The r tries again and fails again, F10 then gives up the rewrite, and q leaves
    // the summary.
    files.failEvery("rename", EIO);
    r.run("TEST 6",
          "x80m<ret>"
          "<f10>y<ret>"
          "r"
          "<f10>"
          "q");
    ASSERT_TRUE(r.ended) << r.dump();
    EXPECT_TRUE(offered);
    EXPECT_EQ(r.dir.read("TEST"), logBefore);
    EXPECT_EQ(r.dir.read("TEST.DAT"), stateBefore);
}

// Ends the run dead at every file call of a commit, then resumes: never refused, and the state
// file agrees with the log.
TEST(Crash, AtEveryFileCallOfACommitTheResumeAgreesWithTheLog) {
    // A fresh folder for each stop, with one contact committed before the faulty double is put in.
    // Calls are counted from the start of the second run, so the stops also fall in its start and
    // its quit. The first run to finish without a crash ends the loop; 40 is just a ceiling.
    for (int call = 1; call <= 40; ++call) {
        ContestRun r;
        r.run("TEST 6", std::string(kNewLogSetup) + "1 a k1abc 11 ct<ret>y");
        ASSERT_EQ(r.commits.size(), 1u);
        FaultyFileSystem files;
        r.options.files = &files;
        files.crashAtCall(call);
        bool crashed = false;
        try {
            r.run("TEST 6",
                  "x80m<ret>"
                  "2 b w1aw 22 ema<ret>y"
                  "<f10>y<ret>"
                  "q");
        } catch (const SimulatedCrash&) {
            crashed = true;
        }
        r.options.files = nullptr;
        const std::string afterCrash = r.dir.read("TEST") + r.dir.read("TEST.DAT");
        r.run("TEST 6",
              "x80m<ret>"
              "<f10>y<ret>q");
        ASSERT_TRUE(r.ended) << "call " << call;
        const std::string log = r.dir.read("TEST");
        const std::size_t n = lineCount(log);
        ASSERT_TRUE(n == 1 || n == 2) << "call " << call;
        // The log decides which state is right: K1ABC alone is 1 multiplier and 1 contact, score
        // 2; with W1AW in EMA it is 2 and 2, score 8.
        const std::string expected = n == 1 ? "2,1,1,2," : "3,2,2,8,";
        EXPECT_EQ(r.dir.read("TEST.DAT"),
                  expected + std::string("\"K9OP\",\"B\",\"55\",\"IL\"\r\n"))
            << "call " << call << " after the crash:\n"
            << afterCrash << r.dump();
        if (!crashed) break;  // the calls of the commit are all behind us
    }
}

TEST(Crash, DuringTheFirstCommitOfANewLogTheResumeIsNeverRefused) {
    for (int call = 1; call <= 40; ++call) {
        ContestRun r;
        FaultyFileSystem files;
        r.options.files = &files;
        files.crashAtCall(call);
        bool crashed = false;
        try {
            r.run("TEST 6", std::string(kNewLogSetup) +
                                "1 a k1abc 11 ct<ret>y"
                                "<f10>y<ret>q");
        } catch (const SimulatedCrash&) {
            crashed = true;
        }
        r.options.files = nullptr;
        const std::string afterCrash = r.dir.read("TEST") + "|" + r.dir.read("TEST.DAT");
        // A stop before the state file exists leaves nothing to resume, and the start asks the
        // whole set-up again. The second script has to follow suit, or its keys would answer the
        // wrong questions.
        const bool resumable = r.dir.exists("TEST.DAT");
        r.run("TEST 6",
              resumable ? "x80m<ret><f10>y<ret>q" : std::string(kNewLogSetup) + "<f10>y<ret>q");
        ASSERT_TRUE(r.ended) << "call " << call << " after the crash: " << afterCrash << r.dump();
        const std::size_t n = lineCount(r.dir.read("TEST"));
        EXPECT_EQ(r.dir.read("TEST.DAT"), std::string(n == 0 ? "1,0,0,0," : "2,1,1,2,") +
                                              "\"K9OP\",\"B\",\"55\",\"IL\"\r\n")
            << "call " << call << " after the crash: " << afterCrash;
        if (!crashed) break;
    }
}

// A deletion is one change of three files: a stop at any file call of it, then a start, leaves
// the old log, state file and frequency file or the new three, and no leftover.
TEST(Crash, AtEveryFileCallOfADeletionTheStartFindsTheOldThreeFilesOrTheNewThree) {
    const std::string oldLog = logLine("*3.5", "+2130", "2130", "0001", "A", "K1ABC", "72", "CT") +
                               logLine("", "", "2131", "0002", "B", "W1AW", "55", "EMA") +
                               logLine("", "", "2132", "0003", "Q", "N9XX", "10", "IL");
    const std::string oldState = "4,3,3,18,\"K9OP\",\"B\",\"55\",\"IL\"\r\n";
    const std::string oldFrequencies = "0001,3525000,CW\r\n0002,3526000,CW\r\n0003,3527000,CW\r\n";
    // A log line is 53 bytes and these frequency lines are 17, CR LF included, so two of each
    // remain once contact 3 is gone.
    const std::string newLog = oldLog.substr(0, 2 * 53);
    const std::string newState = "3,2,2,8,\"K9OP\",\"B\",\"55\",\"IL\"\r\n";
    const std::string newFrequencies = oldFrequencies.substr(0, 2 * 17);
    int oldSeen = 0, newSeen = 0;
    // No ceiling here: the loop ends with the first deletion that gets through without a stop.
    for (int call = 1;; ++call) {
        SCOPED_TRACE("stop at call " + std::to_string(call));
        ContestRun r;
        r.dir.write("TEST", oldLog);
        r.dir.write("TEST.DAT", oldState);
        r.dir.write("TEST.FRQ", oldFrequencies);
        FaultyFileSystem files;
        r.options.files = &files;
        files.crashAtCall(call);
        bool crashed = false;
        try {
            r.run("TEST 6", "x80m<ret><up><del>y");
        } catch (const SimulatedCrash&) {
            crashed = true;
        }
        r.options.files = nullptr;
        r.run("TEST 6", "x80m<ret>");
        ASSERT_EQ(r.text(14, 2, 8), "Send: # ") << r.dump();
        // The log alone decides which side of the change the restart landed on; the state and
        // frequency files must then match that side, so a mixture fails.
        const bool isOld = r.dir.read("TEST") == oldLog;
        ++(isOld ? oldSeen : newSeen);
        EXPECT_EQ(r.dir.read("TEST"), isOld ? oldLog : newLog);
        EXPECT_EQ(r.dir.read("TEST.DAT"), isOld ? oldState : newState);
        EXPECT_EQ(r.dir.read("TEST.FRQ"), isOld ? oldFrequencies : newFrequencies);
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(r.dir.path()))
            left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"TEST", "TEST.DAT", "TEST.FRQ", "TEST.LCK"}));
        if (!crashed) break;
    }
    // The stops fell on both sides of the log's rename.
    EXPECT_GT(oldSeen, 3);
    EXPECT_GT(newSeen, 3);
}

}  // namespace
}  // namespace logvane
