// Every kind of bad input is one message naming the file or option, exit status 2, and no
// file left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <thread>

#include "export_fixture.h"

namespace logvane {
namespace {

using testing::logBytes;
using testing::logLine;
using testing::runExportWith;
using testing::TempDir;

// Lists only the direct entries of the folder, since directory_iterator does not descend. The set
// sorts the names, so two snapshots compare equal whatever order the file system hands them out
// in.
std::set<std::string> filesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// One row is one run. A null log or state leaves that file out, which is not the same as "", which
// would still write an empty one. The pointers are not owned, so their text must outlive the
// table, and a C string cannot carry a NUL byte into a file. The message leaves out the closing
// newline, which the test adds.
struct BadCase {
    const char* name;
    std::vector<std::string> args;
    const char* log;    // nullptr: no log file
    const char* state;  // nullptr: no state file
    const char* message;
};

// Eight items, numbered from 1 in the messages: item 3 is the valid QSO count and item 8 the own
// section. The numbers agree with the one contact in kLog, so rows using both fail only for the
// reason they name.
const char* const kState = "2,1,1,2,\"K9OP\",\"B\",\"55\",\"IL\"\r\n";
// Must stay above kBad. Objects in one source file are initialized in the order they are defined,
// and the table keeps pointers from kLog.c_str().
const std::string kLog =
    logBytes({logLine("*3.5", "+2130", "2130", "0123", "A", "K1ABC", "72", "CT")});

// The positions matter, because rows replace arguments by index: 0 is the command, 3 the date, 5
// the mode and 7 the output path. A new argument in the middle would make those rows test
// something else.
const std::vector<std::string> kGood = {"cabrillo", "LOG", "--start", "2026-11-07",
                                        "--mode",   "CW",  "-o",      "OUT"};

// Takes the arguments by value, so kGood itself never changes. For example, with(kGood, 5, "RTTY")
// gives the good command line with --mode RTTY.
std::vector<std::string> with(std::vector<std::string> args, std::size_t at,
                              const std::string& value) {
    // There is no bounds check here, so the index must be below args.size().
    args[at] = value;
    return args;
}

// Rows that only swap a value go through with(); those that drop or add an option spell out the
// whole command line. In the escape sequence row the state holds real control bytes, while the
// doubled backslashes in the message expect them printed as text such as \x1B.
const BadCase kBad[] = {
    {"missing log file", kGood, nullptr, kState, "logvane-export: LOG: No such file or directory"},
    {"missing state file", kGood, kLog.c_str(), nullptr,
     "logvane-export: LOG.DAT: No such file or directory"},
    {"damaged state file", kGood, kLog.c_str(), "2,1,one,2,\"K9OP\",\"B\",\"55\",\"IL\"\r\n",
     "logvane-export: LOG.DAT: item 3 (valid QSO count) is not a number: \"one\""},
    {"state file of seven items", kGood, kLog.c_str(), "2,1,1,2,\"K9OP\",\"B\",\"55\"\r\n",
     "logvane-export: LOG.DAT: item 8 (own section) is missing: the file holds 7 of its 8 items"},
    {"unknown mode", with(kGood, 5, "RTTY"), kLog.c_str(), kState,
     "logvane-export: --mode takes CW or PH, not \"RTTY\" (logvane-export --help tells more)"},
    {"bad date", with(kGood, 3, "2026-11-31"), kLog.c_str(), kState,
     "logvane-export: --start takes a date as YYYY-MM-DD, not \"2026-11-31\" (logvane-export "
     "--help tells more)"},
    {"no start date",
     {"adif", "LOG", "--mode", "CW", "-o", "OUT"},
     kLog.c_str(),
     kState,
     "logvane-export: adif needs --start YYYY-MM-DD, the contest's first day (logvane-export "
     "--help tells more)"},
    {"no mode",
     {"adif", "LOG", "--start", "2026-11-07", "-o", "OUT"},
     kLog.c_str(),
     kState,
     "logvane-export: adif needs --mode CW or --mode PH (logvane-export --help tells more)"},
    {"unknown command", with(kGood, 0, "csv"), kLog.c_str(), kState,
     "logvane-export: unknown command \"csv\"; the commands are cabrillo, adif, summary, check, "
     "history and report (logvane-export --help tells more)"},
    {"unknown option",
     {"summary", "LOG", "--start", "2026-11-07", "--offset", "5"},
     kLog.c_str(),
     kState,
     "logvane-export: unknown option --offset (logvane-export --help tells more)"},
    {"a Cabrillo option on adif",
     {"adif", "LOG", "--start", "2026-11-07", "--mode", "CW", "--power", "LOW"},
     kLog.c_str(),
     kState,
     "logvane-export: --power belongs to the cabrillo command (logvane-export --help tells "
     "more)"},
    {"a line break in a header value would forge a tag",
     {"cabrillo", "LOG", "--start", "2026-11-07", "--mode", "CW", "--soapbox",
      "Fun\r\nCLAIMED-SCORE: 999999"},
     kLog.c_str(),
     kState,
     "logvane-export: --soapbox takes a value on one line, without control characters "
     "(logvane-export --help tells more)"},
    {"output over the log", with(kGood, 7, "./LOG"), kLog.c_str(), kState,
     "logvane-export: -o ./LOG would overwrite the log it is made from"},
    {"output over the state file", with(kGood, 7, "LOG.DAT"), kLog.c_str(), kState,
     "logvane-export: -o LOG.DAT would overwrite the log it is made from"},
    {"escape sequences in a state item stay off the terminal", kGood, kLog.c_str(),
     "2,1,\x1b[2J\x1b]0;owned\x07,2,\"K9OP\",\"B\",\"55\",\"IL\"\r\n",
     "logvane-export: LOG.DAT: item 3 (valid QSO count) is not a number: "
     "\"\\x1B[2J\\x1B]0;owned\\x07\""},
    {"contacts after a code 26", kGood, "\x1a\r\n*3.5  +2130", kState,
     "logvane-export: LOG: line 1 holds a code 26 (end of file) with more of the file after it"},
};

TEST(ExportBadInput, OneMessageStatusTwoAndNoFile) {
    for (const BadCase& c : kBad) {
        SCOPED_TRACE(c.name);
        // A new folder for each row, so nothing an earlier row wrote can hide or cause a failure.
        TempDir dir;
        if (c.log) dir.write("LOG", c.log);
        if (c.state) dir.write("LOG.DAT", c.state);
        // Taken after the inputs are written and before the run, so any difference later comes
        // from the export.
        const std::set<std::string> before = filesIn(dir.path());
        const std::string logBefore = dir.read("LOG"), stateBefore = dir.read("LOG.DAT");

        const auto run = runExportWith(c.args);
        EXPECT_EQ(run.status, 2);
        // Equality rather than a search: a second message, or a missing newline, fails the row.
        EXPECT_EQ(run.err, std::string(c.message) + "\n");
        EXPECT_EQ(run.out, "");
        // Catches a partial OUT and a temporary under any name, as well as an input that was
        // removed.
        EXPECT_EQ(filesIn(dir.path()), before);
        // The name check cannot see changed contents, which matter most in the rows where -o
        // points at the log or its state file.
        EXPECT_EQ(dir.read("LOG"), logBefore);
        EXPECT_EQ(dir.read("LOG.DAT"), stateBefore);
    }
}

TEST(ExportBadInput, AnOutputThatCannotBeWrittenIsStatusOneAndNamed) {
    TempDir dir;
    dir.write("LOG", kLog);
    dir.write("LOG.DAT", kState);
    // The input is good here and only the output's folder is missing, which is why the status is 1
    // and not the 2 of bad input.
    const auto run = runExportWith(with(kGood, 7, "no-such-folder/OUT"));
    EXPECT_EQ(run.status, 1);
    // rfind with position 0 matches only at the start, so this is a prefix test. The reason after
    // the path is left open.
    EXPECT_EQ(run.err.rfind("logvane-export: no-such-folder/OUT: ", 0), 0u) << run.err;
    EXPECT_FALSE(dir.exists("no-such-folder"));
}

TEST(ExportOutput, ADeviceOrALinkIsWrittenThroughNotReplaced) {
    TempDir dir;
    dir.write("LOG", kLog);
    dir.write("LOG.DAT", kState);
    std::filesystem::create_directory("kept");
    dir.write("kept/REAL.cbr", "old");
    // A relative link target is resolved from the link's own folder, so this one leads to
    // kept/REAL.cbr.
    std::filesystem::create_symlink("kept/REAL.cbr", "LINK.cbr");
    ASSERT_EQ(runExportWith(with(kGood, 7, "LINK.cbr")).status, 0);
    // Renaming a finished temporary onto the link would leave a regular file here and "old" in the
    // target.
    EXPECT_TRUE(std::filesystem::is_symlink("LINK.cbr"));
    EXPECT_EQ(dir.read("kept/REAL.cbr").rfind("START-OF-LOG: 3.0", 0), 0u);
    // A device stays a device; a FIFO gets the text through it.
    std::filesystem::create_symlink("/dev/null", "NULL");
    ASSERT_EQ(runExportWith(with(kGood, 7, "NULL")).status, 0);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    ASSERT_EQ(::mkfifo("PIPE", 0600), 0);
    std::string received;
    // Opening a FIFO normally blocks until the other end is opened too, so the reader needs its
    // own thread; reading after the run would hang the test.
    std::thread reader([&] { received = dir.read("PIPE"); });
    // EXPECT and not ASSERT: an early return would destroy a thread that is still joinable, which
    // ends the whole program.
    EXPECT_EQ(runExportWith(with(kGood, 7, "PIPE")).status, 0);
    // The join must come before received is looked at, as the thread writes it without a lock.
    reader.join();
    EXPECT_TRUE(std::filesystem::is_fifo("PIPE"));
    EXPECT_EQ(received.rfind("START-OF-LOG: 3.0", 0), 0u);
    // A log named like the old fixed temporary of the output is never touched.
    dir.write("OUT.logvane-tmp", "NOT A TEMPORARY\r\n");
    ASSERT_EQ(runExportWith(kGood).status, 0);
    EXPECT_EQ(dir.read("OUT.logvane-tmp"), "NOT A TEMPORARY\r\n");
    const auto folder = runExportWith(with(kGood, 7, "kept"));
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, "logvane-export: kept: is a folder\n");
}

TEST(ExportNames, TheNameAsLogvaneUpperCasedItIsFound) {
    TempDir dir;
    dir.write("K9OP", kLog);
    dir.write("K9OP.DAT", kState);
    const auto run = runExportWith({"summary", "k9op", "--start", "2026-11-07"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("Log K9OP: ", 0), 0u) << run.out;
}

TEST(ExportNames, HelpNamesEveryCommandAndOption) {
    const auto run = runExportWith({"--help"});
    EXPECT_EQ(run.status, 0);
    // The last word is "-o FILE" because a bare "-o" would already be found inside "--operator".
    for (const char* word :
         {"cabrillo", "adif", "summary", "--start", "--mode", "--power", "--operator", "--name",
          "--email", "--club", "--soapbox", "--sections", "-o FILE"}) {
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
    }
}

}  // namespace
}  // namespace logvane
