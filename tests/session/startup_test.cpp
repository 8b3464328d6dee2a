/*
 * Exercises the start of the program, from its text helpers up to the settings a run begins with.
 * The helpers and the title screen are checked directly on a scripted console. The other tests
 * call runStartup in a temporary folder where relative names such as TEST are looked up, so the
 * TempDir has to exist before files are made or a start is tried. Each key script begins with an x
 * for the title screen, goes on with the answers to prompts, and for a refused start ends with a q
 * that acknowledges the message.
 */
#include "session/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>

#include "console/events.h"
#include "console/messages.h"
#include "storage/file_system.h"
#include "storage/log_lock.h"
#include "support/faulty_file_system.h"
#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::ScriptedConsole;
using testing::TempDir;

// The third argument caps the number of words: with 3, "A B C D E" gives A, B and C, and the rest
// is dropped without an error. A run of blanks and tabs counts as one separator, so no empty words
// appear.
TEST(SplitCommandLine, BlanksAndTabsSeparateAndTheLimitStopsTheWalk) {
    EXPECT_EQ(splitCommandLine("  TEST \t\t 6  ", 3), (std::vector<std::string>{"TEST", "6"}));
    EXPECT_EQ(splitCommandLine("A B C D E", 3), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(splitCommandLine(" \t ", 3).empty());
}

// The result is the leading number times 100: "  5.5h" reads 5.5 and gives 550. What follows the
// number is ignored, and input without one, such as "X" or a lone "-", gives 0 rather than an
// error.
TEST(OffsetHundreds, TakesTheNumberAtTheStart) {
    EXPECT_FLOAT_EQ(offsetHundreds("6"), 600);
    EXPECT_FLOAT_EQ(offsetHundreds("-5"), -500);
    EXPECT_FLOAT_EQ(offsetHundreds("X"), 0);
    EXPECT_FLOAT_EQ(offsetHundreds("  5.5h"), 550);
    EXPECT_FLOAT_EQ(offsetHundreds("-"), 0);
    EXPECT_FLOAT_EQ(offsetHundreds(".5"), 50);
}

// With 27 characters, (80 - 27) / 2 is 26.5 and goes down to column 26; with 13 it is 33.5 and
// goes up to 34. Rounding halves in one fixed direction would move one of the two. Starting from
// column 70 shows that only the cursor's row matters.
TEST(PrintCentred, HalfColumnsRoundToTheEvenNeighbour) {
    ScriptedConsole s;
    s.console.locate(5, 70);
    printCentred(s.console, "A REAL TIME CONTEST LOGGING");
    EXPECT_EQ(s.text(5, 26, 27), "A REAL TIME CONTEST LOGGING");
    s.console.locate(3, 1);
    printCentred(s.console, "L o g v a n e");
    EXPECT_EQ(s.text(3, 34, 13), "L o g v a n e");
}

// The frame covers columns 6 to 75, two corners and 68 line characters, on rows 1 to 23.
// ScriptExhausted ends the call at the wait for a key, which leaves the finished screen to be
// read.
TEST(TitleScreen, FrameAndTextsAtTheirPlaces) {
    ScriptedConsole s;  // no key: the wait for a key ends the script
    EXPECT_THROW(showTitleScreen(s.console), testing::ScriptExhausted);
    EXPECT_EQ(s.text(1, 6, 70), "\xDA" + std::string(68, '\xC4') + "\xBF");
    EXPECT_EQ(s.text(12, 6, 1), "\xB3");
    EXPECT_EQ(s.text(12, 75, 1), "\xB3");
    EXPECT_EQ(s.text(23, 6, 70), "\xC0" + std::string(68, '\xC4') + "\xD9");
    EXPECT_EQ(s.text(1, 1, 5), "     ");
    EXPECT_EQ(s.text(5, 26, 27), "A REAL TIME CONTEST LOGGING");
    EXPECT_EQ(s.text(6, 21, 38), "PROGRAM FOR THE IBM PC AND COMPATIBLES");
    EXPECT_EQ(s.text(8, 32, 16), "ARRL Sweepstakes");
    EXPECT_EQ(s.colour(8, 32), 15);
    EXPECT_EQ(s.colour(5, 26), 7);
    EXPECT_EQ(s.colour(1, 6), 15);
    EXPECT_EQ(s.text(12, 34, 11), "Version 2.0");
    EXPECT_EQ(s.text(24, 1, 28), "Press any key to continue...");
}

struct StartupCase {
    const char* name;
    const char* commandLine;
    const char* keys;  // after the title screen's key
    std::string logName;
    std::string stateName;
    float offset;
    bool prompted;
};

void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }

class StartupNames : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupNames, NameOffsetAndPrompts) {
    const StartupCase& c = GetParam();
    TempDir dir;
    ScriptedConsole s(std::string("x") + c.keys);
    bool sawPrompt = false;
    // The prompt is gone again when runStartup returns, so it can be noticed only by looking at
    // the screens as they are presented.
    s.terminal.onPresent = [&](const ScreenModel& screen) {
        if (screen.text(18, 1, 40) == "Enter filename for log (no extension!): ") sawPrompt = true;
    };
    StartupSettings settings = runStartup(s.console, c.commandLine, realFileSystem());
    EXPECT_EQ(settings.logName, c.logName);
    EXPECT_EQ(settings.stateName, c.stateName);
    EXPECT_FLOAT_EQ(settings.utcOffsetHundreds, c.offset);
    EXPECT_EQ(sawPrompt, c.prompted);
    EXPECT_FALSE(settings.logFound);
    EXPECT_FALSE(settings.stateFound);
    EXPECT_EQ(s.text(18, 1, 80), std::string(80, ' '));  // prompts are blanked again
}

// Exactly two words skip the prompts. Otherwise both questions are asked, and an empty answer
// keeps what the command line gave: "TEST 6 EXTRA MORE" still ends with TEST and 600. A name that
// goes through the prompt is cut at the dot and at ten characters, so abcdefghijk becomes
// ABCDEFGHIJ, and ".x" is cut to nothing and asked again.
INSTANTIATE_TEST_SUITE_P(
    Table, StartupNames,
    ::testing::Values(
        StartupCase{"two_words", "TEST 6", "", "TEST", "TEST.DAT", 600, false},
        StartupCase{"upper_cased", "test 5", "", "TEST", "TEST.DAT", 500, false},
        StartupCase{"tabs_and_blanks", "\t test \t\t -5 ", "", "TEST", "TEST.DAT", -500, false},
        StartupCase{"extension_kept", "LOG.TXT 6", "", "LOG.TXT", "LOG.TXT.DAT", 600, false},
        StartupCase{"one_word_cut_at_dot", "LOG.TXT", "<ret>3<ret>", "LOG", "LOG.DAT", 300, true},
        StartupCase{"no_words_typed", "", "field.log<ret>6<ret>", "FIELD", "FIELD.DAT", 600, true},
        StartupCase{"eleven_characters", "", "abcdefghijk<ret><ret>", "ABCDEFGHIJ",
                    "ABCDEFGHIJ.DAT", 0, true},
        StartupCase{"one_word_kept", "TEST", "<ret><ret>", "TEST", "TEST.DAT", 0, true},
        StartupCase{"three_words_kept", "TEST 6 EXTRA MORE", "<ret><ret>", "TEST", "TEST.DAT", 600,
                    true},
        StartupCase{"offset_not_a_number", "TEST X", "", "TEST", "TEST.DAT", 0, false},
        StartupCase{"empty_name_asked_again", "", "<ret>.x<ret>log<ret><ret>", "LOG", "LOG.DAT", 0,
                    true}),
    [](const ::testing::TestParamInfo<StartupCase>& p) { return p.param.name; });

TEST(Startup, EmptyNameIsRefusedWithATone) {
    TempDir dir;
    ScriptedConsole s("x<ret>a<ret><ret>");
    StartupSettings settings = runStartup(s.console, "", realFileSystem());
    EXPECT_EQ(settings.logName, "A");
    EXPECT_EQ(s.speaker.tones, (std::vector<std::string>{"L64FD"}));
}

TEST(Startup, LogWithoutStateFileIsRefusedAndNothingIsCreated) {
    TempDir dir;
    dir.write("TEST", "");
    ScriptedConsole s("xq");
    EXPECT_THROW(runStartup(s.console, "TEST 6", realFileSystem()), ProgramExit);
    EXPECT_EQ(s.text(23, 1, 52), "The file TEST.DAT cannot be found. Returning to DOS.");
    EXPECT_EQ(s.text(24, 1, 35), "Press any key to return to DOS... \xDB");
    EXPECT_EQ(s.speaker.tones, (std::vector<std::string>{"<beep>"}));
    EXPECT_FALSE(dir.exists("TEST.DAT"));
    // Both keys must be used up: the q proves that the message waited for a key before the exit.
    EXPECT_TRUE(s.terminal.exhausted());
}

// A folder the log can never be written in is found before the set-up questions, not at the
// first commit of a whole typed contact.
TEST(Startup, LogFolderThatCannotBeWrittenIsRefusedBeforeTheSetUp) {
    struct Case {
        const char* typed;
        int accessError;  // 0: the real answer
        const char* message;
    };
    const Case cases[] = {
        {"nope/log", 0, "Cannot write the log in the folder NOPE: No such file or directory"},
        {"plain/log", 0, "Cannot write the log in the folder PLAIN: Not a directory"},
        {"log", EROFS, "Cannot write the log in the folder "},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("PLAIN", "a file, not a folder");
        FaultyFileSystem files;
        if (c.accessError) files.failEvery("access", c.accessError);
        ScriptedConsole s(std::string("x") + c.typed + "<ret>6<ret>q");
        // EXPECT_THROW would not give access to the exception, and the exit status has to be
        // checked as well.
        try {
            runStartup(s.console, "", files);
            ADD_FAILURE() << c.typed << " was not refused";
        } catch (const ProgramExit& exit) {
            EXPECT_EQ(exit.status, 1) << c.typed;
        }
        const std::string row23 = s.screen().rowText(23);
        EXPECT_TRUE(row23.starts_with(c.message)) << row23;
        // A name without a folder is reported with the full path of the working folder, known only
        // at run time, so that part is compared apart from the fixed beginning.
        if (c.accessError) {
            EXPECT_NE(row23.find(dir.path().string() + ": Read-only"), row23.npos) << row23;
        }
        EXPECT_EQ(s.text(24, 1, 35), "Press any key to return to DOS... \xDB");
        EXPECT_EQ(s.speaker.tones, (std::vector<std::string>{"<beep>"}));
        EXPECT_TRUE(s.terminal.exhausted());
        EXPECT_FALSE(dir.exists("LOG") || dir.exists("LOG.DAT"));
    }
}

TEST(Startup, AFifoADeviceOrAFolderAsALogFileIsRefusedWithoutWaiting) {
    struct Case {
        std::function<void()> make;
        const char* message;
    };
    const Case cases[] = {
        {[] { ASSERT_EQ(::mkfifo("TEST", 0600), 0); },
         "The file TEST is a named pipe (FIFO), not a regular file. Returning to DOS."},
        {[] { std::filesystem::create_symlink("/dev/zero", "TEST.DAT"); },
         "The file TEST.DAT is a character device, not a regular file. Returning to DOS."},
        {[] { std::filesystem::create_directory("TEST.DAT"); },
         "The file TEST.DAT is a folder, not a regular file. Returning to DOS."},
    };
    for (const Case& c : cases) {
        TempDir dir;
        c.make();
        ScriptedConsole s("xq");
        EXPECT_THROW(runStartup(s.console, "TEST 6", realFileSystem()), ProgramExit) << c.message;
        const std::string message = c.message;
        EXPECT_EQ(s.text(23, 1, static_cast<int>(message.size()) + 1), message + " ");
    }
}

TEST(Startup, ALogThatAnotherProgramHasOpenIsRefused) {
    TempDir dir;
    dir.write("TEST.LCK", "");                                         // left by an earlier run
    // Both holders live in this one process, so the lock has to conflict between two LogLock
    // objects and not just between two processes.
    auto other = std::make_unique<LogLock>(realFileSystem(), "TEST");  // the other program
    ASSERT_TRUE(other->held());
    ScriptedConsole s("xq");
    EXPECT_THROW(runStartup(s.console, "TEST 6", realFileSystem()), ProgramExit);
    EXPECT_EQ(s.text(23, 1, 60), "The log TEST is open in another program. Returning to DOS.  ");
    EXPECT_FALSE(dir.exists("TEST.DAT"));
    // Through a link the log is the same one, and so is its lock.
    std::filesystem::create_symlink("TEST", "ALIAS");
    ScriptedConsole alias("xq");
    EXPECT_THROW(runStartup(alias.console, "ALIAS 6", realFileSystem()), ProgramExit);
    // The lock ends with its holder; the lock file it leaves stops nobody.
    other.reset();
    ASSERT_TRUE(dir.exists("TEST.LCK"));
    ScriptedConsole again("x");
    StartupSettings settings = runStartup(again.console, "TEST 6", realFileSystem());
    EXPECT_TRUE(settings.lock && settings.lock->held());
}

TEST(Startup, APrinterPathThatIsTheLogOrItsStateFileIsRefused) {
    TempDir dir;
    dir.write("TEST", "");
    dir.write("TEST.DAT", "1,0,0,0,\"K1ABC\",\"A\",\"72\",\"CT\"\r\n");
    std::filesystem::create_symlink("TEST", "LINK");
    struct Case {
        const char* printer;
        const char* own;  // the file it is; nullptr when it is none of them
    };
    // The files are compared by identity, not by spelling: ./TEST.DAT and the link LINK are both
    // recognised. The message repeats the path as it was given and then names the file it turned
    // out to be.
    for (const Case& c :
         {Case{"TEST", "TEST"}, Case{"./TEST.DAT", "TEST.DAT"}, Case{"LINK", "TEST"},
          Case{"TEST.PRN", nullptr}, Case{"/dev/null", nullptr}}) {
        SCOPED_TRACE(c.printer);
        ScriptedConsole s(c.own ? "xq" : "x");
        s.printer.chosen = c.printer;
        if (!c.own) {
            // The returned settings are a temporary, so the lock they own ends with this statement
            // and the next case can start on the same log.
            EXPECT_NO_THROW(runStartup(s.console, "TEST 6", realFileSystem()));
            continue;
        }
        EXPECT_THROW(runStartup(s.console, "TEST 6", realFileSystem()), ProgramExit);
        const std::string message =
            std::string("--printer ") + c.printer + " is the file " + c.own + ". Returning to DOS.";
        EXPECT_EQ(s.text(23, 1, static_cast<int>(message.size())), message);
    }
}

TEST(Startup, StateFileAloneOrWithLogIsAResumedLog) {
    TempDir dir;
    dir.write("TEST.DAT", "1,0,0,0,\"K1ABC\",\"A\",\"72\",\"CT\"\r\n");
    ScriptedConsole s("x");
    StartupSettings settings = runStartup(s.console, "TEST 6", realFileSystem());
    EXPECT_TRUE(settings.stateFound);
    EXPECT_FALSE(settings.logFound);
    dir.write("TEST", "");
    // The right side of the assignment below runs while the old settings still exist, so without
    // this reset the second start would find the log locked by the first.
    settings.lock.reset();  // the first run is over
    ScriptedConsole again("x");
    settings = runStartup(again.console, "TEST 6", realFileSystem());
    EXPECT_TRUE(settings.stateFound);
    EXPECT_TRUE(settings.logFound);
}

}  // namespace
}  // namespace logvane
