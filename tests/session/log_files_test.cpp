// The running program and its files: a retried commit writes each contact once, and a log that
// another program changed is never appended to.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "run_fixture.h"
#include "storage/log_file.h"
#include "support/faulty_file_system.h"

namespace logvane {
namespace {

using testing::ContestRun;
using testing::kNewLogSetup;
using testing::logLine;

// The first line of a log carries the band and the start time; the second contact, made on the
// same band without a break, leaves both fields blank.
const std::string kK1abc = logLine("*3.5", "+0330", "0330", "0001", "A", "K1ABC", "11", "CT");
const std::string kW1aw = logLine("", "", "0330", "0002", "B", "W1AW", "22", "EMA");
const std::string kTwoContacts =
    std::string(kNewLogSetup) + "1 a k1abc 11 ct<ret>y<bs>" + "2 b w1aw 22 ema<ret>y<bs>";

// True while the question about the entered contact waits for its answer. Nothing of that contact
// is on disk yet, so the tests use this moment to arm a failure or change the file just before the
// commit.
bool confirming(const ScreenModel& screen) {
    return screen.rowText(14).find("(Y/N) _") != std::string::npos;
}

// Run n makes file call n fail once in the commit of both contacts, so the failure wanders through
// the steps of a commit. Whatever step it hits, the retry must neither lose a line nor write it
// twice.
TEST(CommitRetry, EveryCallOfACommitFailingOnceStillLogsEachContactOnce) {
    int failures = 0;
    for (int n = 1; n <= 44; ++n) {
        SCOPED_TRACE("failing call " + std::to_string(n) + " of each commit");
        ContestRun r;
        FaultyFileSystem files;
        r.options.files = &files;
        // The watch runs on many screens while one question is up. Without this flag the count to
        // call n would start again on each of them; it is cleared when the question goes, so the
        // second contact arms anew.
        bool armed = false;
        r.watch = [&](const ScreenModel& screen) {
            // Backspace after each Y: the key that retries a failed write, else refused harmlessly.
            if (confirming(screen) && !armed) {
                files.failCall(n, EIO);
                armed = true;
            }
            if (!confirming(screen)) armed = false;
            // Counts screens that show the message, not failures, so one failure may add more than
            // one. The check at the end therefore asks for a minimum and not an exact number.
            if (screen.text(13, 1, 12) == "Cannot write") ++failures;
        };
        r.run("TEST 6", kTwoContacts);
        ASSERT_EQ(r.commits.size(), 2u) << r.dump();
        EXPECT_EQ(r.commits[0].log, kK1abc);
        EXPECT_EQ(r.commits[1].log, kK1abc + kW1aw);
        // Next serial 3, two sections, two contacts, and 8 = 2 contacts x 2 points x 2 sections. A
        // contact counted twice by a retry would change these numbers.
        EXPECT_EQ(r.commits[1].state, "3,2,2,8,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    }
    EXPECT_GT(failures, 20);  // the calls really failed, in both commits
}

TEST(CommitOrder, TheNextContactShowsOnceTheLineIsOnDiskAndTheStateLineFollowsBeforeAnyKey) {
    ContestRun r;
    // What the files held when the next Send line first showed, and when the first key after
    // the commit first showed on the received line.
    std::optional<testing::FilesAfterCommit> atSendLine, atNextKey;
    r.watch = [&](const ScreenModel& screen) {
        const std::string row = screen.rowText(14);
        // Kept the first time only, since later screens with the same row may already see newer
        // files. The last member, named nextSerial, is borrowed here to hold how many commits had
        // ended.
        if (!atSendLine && row.find("Send: # 0002") != std::string::npos)
            atSendLine = testing::FilesAfterCommit{r.dir.read("TEST"), r.dir.read("TEST.DAT"),
                                                   static_cast<long long>(r.commits.size())};
        // The 2 is the first character typed for the second contact; the backspace before it
        // leaves no text on the line.
        if (!atNextKey && row.find("Rcvd: # 2") != std::string::npos)
            atNextKey = testing::FilesAfterCommit{r.dir.read("TEST"), r.dir.read("TEST.DAT"),
                                                  static_cast<long long>(r.commits.size())};
    };
    r.run("TEST 6", kTwoContacts);
    ASSERT_TRUE(atSendLine && atNextKey) << r.dump();
    EXPECT_EQ(atSendLine->log, kK1abc);
    // This is still the state from before the contact: the log line goes to disk first and the
    // state follows. Stopping in between leaves a log one line ahead of its state file.
    EXPECT_EQ(atSendLine->state, "1,0,0,0,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    EXPECT_EQ(atSendLine->nextSerial, 0);  // no commit had ended
    EXPECT_EQ(atNextKey->state, "2,1,1,2,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    EXPECT_EQ(atNextKey->nextSerial, 1);
    ASSERT_EQ(r.commits.size(), 2u);
    EXPECT_EQ(r.commits[0].state, atNextKey->state);
}

TEST(ChangedLog, ADeletedOrReplacedLogIsSaidAndWrittenAgainFromMemory) {
    struct Case {
        const char* name;
        std::function<void(const testing::TempDir&)> change;
        std::string what;
    };
    const std::vector<Case> cases = {
        {"deleted", [](const testing::TempDir&) { std::filesystem::remove("TEST"); },
         "TEST was deleted by another program since the last contact"},
        {"replaced",
         [](const testing::TempDir& dir) {
             dir.write("OTHER", "FOREIGN\r\n");
             // Renaming another file over TEST makes the name lead to a different file, rather
             // than the old one with new bytes. At 9 bytes it is also shorter than the 53
             // expected, yet the message must say replaced.
             std::filesystem::rename("OTHER", "TEST");
         },
         "TEST was replaced by another file since the last contact"},
        {"cut", [](const testing::TempDir&) { std::filesystem::resize_file("TEST", 0); },
         "TEST is shorter than this program left it: 0 bytes, not 53 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool rewrite : {true, false}) {
            // A run of its own for both answers, because the change spoils the files for any
            // further use.
            ContestRun r;
            bool changed = false;
            std::string offer, foreign;
            r.watch = [&](const ScreenModel& screen) {
                // Waiting for W1AW in the question means the first contact is on disk and the
                // second is not. The flag keeps the change from being made again after the log is
                // rewritten.
                if (!changed && confirming(screen) &&
                    screen.rowText(14).find("W1AW") != std::string::npos) {
                    c.change(r.dir);
                    // Read back because the cases leave different things: no file, foreign bytes
                    // or an empty file. The run that leaves must find the same at its end.
                    foreign = r.dir.read("TEST");
                    changed = true;
                }
                if (screen.text(15, 2, 20) == "Press Y to write the")
                    offer = screen.rowText(13) + "|" + screen.rowText(15);
            };
            // The x is neither of the offered answers and must change nothing; the y or F10 after
            // it decides.
            r.run("TEST 6", std::string(kNewLogSetup) + "1 a k1abc 11 ct<ret>y" +
                                "2 b w1aw 22 ema<ret>y" + "x" + (rewrite ? "y" : "<f10>q"));
            // Row 15 is a blank in column 1 plus 79 columns of text, which makes the full 80.
            EXPECT_EQ(offer, fixedWidth(c.what, 80) + "| " +
                                 fixedWidth("Press Y to write the whole log again from memory, "
                                            "F10 to leave",
                                            79));
            if (rewrite) {
                ASSERT_EQ(r.commits.size(), 2u) << r.dump();
                // K1ABC is back although its line was lost on disk, since the whole log is written
                // from memory and not just the new contact.
                EXPECT_EQ(r.commits[1].log, kK1abc + kW1aw);
                EXPECT_EQ(r.commits[1].state, "3,2,2,8,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
            } else {
                // Leaving writes nothing: the other program's file stays as it made it.
                ASSERT_TRUE(r.ended) << r.dump();
                EXPECT_EQ(r.status, 1);
                EXPECT_EQ(r.dir.read("TEST"), foreign);
                EXPECT_EQ(r.commits.size(), 1u);
            }
        }
    }
}

// Five different calls, so no duplicates: 1 and 2 in CT, 3 to 5 in VA. A line is 53 bytes with CR
// LF and 52 once the CR is erased.
std::string fiveContacts(bool lfOnly) {
    std::string bytes;
    for (int n = 1; n <= 5; ++n)
        bytes += logLine(n == 1 ? "*3.5" : "", "", "0100", formatSerial(n), "A",
                         "W" + std::to_string(n) + "AA", "72", n < 3 ? "CT" : "VA");
    if (lfOnly) std::erase(bytes, '\r');
    return bytes;
}

TEST(Resume, ALogWithLfLineEndsKeepsEveryContactThroughTheQuit) {
    ContestRun r;
    r.dir.write("TEST", fiveContacts(true));
    r.dir.write("TEST.DAT", "6,2,5,20,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    r.run("TEST 6",
          "x80m<ret>"
          "<f10>y<ret>q");
    ASSERT_TRUE(r.ended) << r.dump();
    const std::string after = r.dir.read("TEST");
    // An ASSERT, because the substr calls below would throw on a log that had lost its last lines.
    ASSERT_EQ(splitLogLines(after).size(), 5u);
    // Written back with the program's own line ends; only the quit's time mark differs.
    EXPECT_EQ(after.substr(0, 4 * 53), fiveContacts(false).substr(0, 4 * 53));
    // The fifth line starts at byte 4 x 53 = 212, and its time mark is 6 bytes further in.
    EXPECT_EQ(after.substr(4 * 53 + 6, 5), "-0100");
    EXPECT_EQ(r.dir.read("TEST.DAT"), "6,2,5,20,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
}

TEST(Resume, FilesThatDisagreeAreSaidAndRecountedOnlyWhenAsked) {
    const std::string log = fiveContacts(false);
    // One state file lags behind the log's five lines and the other runs ahead of it; both must
    // raise the question.
    for (const char* state : {"3,1,2,4", "9,3,8,48"}) {
        for (const bool recount : {false, true}) {
            SCOPED_TRACE(std::string(state) + (recount ? ", recounted" : ", left"));
            ContestRun r;
            r.dir.write("TEST", log);
            const std::string stateLine = std::string(state) + ",\"K9OP\",\"B\",\"55\",\"IL\"\r\n";
            r.dir.write("TEST.DAT", stateLine);
            std::string question;
            r.watch = [&](const ScreenModel& screen) {
                if (screen.text(24, 1, 8) == "Press Y ")
                    question = screen.rowText(23) + "|" + screen.rowText(24);
            };
            r.run("TEST 6", std::string("x80m<ret>") + (recount ? "y" : "n") + "<f10>y<ret>q");
            // The first number is the next serial, so the contacts counted are one less: 3 gives 2
            // and 9 gives 8.
            const std::string counted = state[0] == '3' ? "2" : "8";
            EXPECT_EQ(question,
                      fixedWidth(
                          "TEST.DAT counts " + counted + " contacts, but TEST holds 5 lines.", 80) +
                          "|" +
                          fixedWidth("Press Y to recount the state from the log's lines, any "
                                     "other key to leave",
                                     80));
            ASSERT_TRUE(r.ended) << r.dump();
            if (recount) {
                EXPECT_EQ(r.status, 0);
                // Five stations, two sections: the rules' count, not either file's guess.
                EXPECT_EQ(r.dir.read("TEST.DAT"), "6,2,5,20,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
            } else {
                EXPECT_EQ(r.status, 1);
                // Declining leaves both files byte for byte as they were, without even the time
                // mark that a normal quit puts in the last line.
                EXPECT_EQ(r.dir.read("TEST"), log);
                EXPECT_EQ(r.dir.read("TEST.DAT"), stateLine);
            }
        }
    }
}

}  // namespace
}  // namespace logvane
