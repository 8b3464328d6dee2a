// The running program's appends: a retry after any single failing call finishes the append
// it began (the contact is in the file exactly once), and a log that another program changed
// is refused, not written to.
#include "storage/log_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "storage/log_file.h"
#include "support/faulty_file_system.h"
#include "support/records.h"
#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::TempDir;

QsoRecord contact(const char* call) {
    return testing::makeRecord("", "", "0230", "0012", "A", call, "72", "CT");
}

// Each of these lines is 53 bytes with its line end, and the sizes in the messages further down
// count on it: kFirst alone makes a log of 53 bytes, both together one of 106.
const std::string kFirst = formatLogLine(contact("K1ABC")) + "\r\n";
const std::string kSecond = formatLogLine(contact("W9XYZ")) + "\r\n";

struct StartCase {
    const char* name;
    std::optional<std::string> before;  // nullopt: a new log, no file yet
    std::string after;                  // the file once the second contact is in
};

std::vector<StartCase> startCases() {
    // Whatever the file ended with, the new contact must stand on a line of its own. After "*3.5"
    // the writer first closes the open line with a line end; a closing 0x1A is dropped, since it
    // would otherwise be left in the middle of the log.
    return {
        {"new log", std::nullopt, kSecond},
        {"log with lines", kFirst, kFirst + kSecond},
        {"last line open", kFirst + "*3.5", kFirst + "*3.5\r\n" + kSecond},
        {"end-of-file mark at the end", kFirst + "\x1a", kFirst + kSecond},
    };
}

// The calls of one clean append, by name.
std::vector<std::string> cleanCalls(const StartCase& c) {
    TempDir dir;
    if (c.before) dir.write("LOG", *c.before);
    FaultyFileSystem fs;
    LogFileWriter writer(fs, "LOG");
    // The file has to be in place before this call: the append compares what it finds with what
    // was noted here, and a log that turns up in between is refused as another program's.
    writer.noteCurrentFile();
    // Calls made up to here are left out of the result, so entry 0 is the append's own first call
    // and the loop below can name its failing call n as entry n - 1.
    const int before = fs.calls();
    EXPECT_TRUE(writer.append(contact("W9XYZ"))) << c.name;
    EXPECT_EQ(dir.read("LOG"), c.after) << c.name;
    return std::vector<std::string>(fs.callNames().begin() + before, fs.callNames().end());
}

TEST(LogWriter, ARetryAfterAnyFailingCallWritesTheContactExactlyOnce) {
    for (const StartCase& c : startCases()) {
        const std::vector<std::string> calls = cleanCalls(c);
        for (int n = 1; n <= static_cast<int>(calls.size()); ++n) {
            SCOPED_TRACE(std::string(c.name) + ", failing call " + std::to_string(n) + " (" +
                         calls[static_cast<std::size_t>(n - 1)] + ")");
            TempDir dir;
            if (c.before) dir.write("LOG", *c.before);
            FaultyFileSystem fs;
            LogFileWriter writer(fs, "LOG");
            writer.noteCurrentFile();
            fs.failCall(n, EIO);
            LogFileWriter::Result first = writer.append(contact("W9XYZ"));
            fs.heal();
            // An append may still succeed with one call failing. Trying again would then add the
            // contact a second time, so the retry is made only after a reported failure.
            if (!first) {
                // Part of a line left by the failed append is the writer's own work. Were it taken
                // for another program's change, the retry would be refused.
                EXPECT_FALSE(first.changedElsewhere) << first.error->message();
                LogFileWriter::Result retry = writer.append(contact("W9XYZ"));
                ASSERT_TRUE(retry) << retry.error->message();
            }
            EXPECT_EQ(dir.read("LOG"), c.after);
            // And the next contact goes on from there.
            ASSERT_TRUE(writer.append(contact("N0NE")));
            EXPECT_EQ(dir.read("LOG"), c.after + formatLogLine(contact("N0NE")) + "\r\n");
        }
    }
}

TEST(LogWriter, ALogChangedByAnotherProgramIsRefusedAndLeftAlone) {
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> change;
        std::string what;
    };
    const std::vector<Case> cases = {
        {"deleted", [](const TempDir&) { std::filesystem::remove("LOG"); },
         "was deleted by another program since the last contact"},
        {"replaced",
         [](const TempDir& dir) {
             // The new file holds the same 53 bytes as the old one, so length and content both
             // match; what gives it away is that LOG now names a different file.
             dir.write("OTHER", kFirst);
             std::filesystem::rename("OTHER", "LOG");
         },
         "was replaced by another file since the last contact"},
        {"cut", [](const TempDir&) { std::filesystem::resize_file("LOG", 10); },
         "is shorter than this program left it: 10 bytes, not 53 bytes"},
        {"lengthened",
         [](const TempDir&) {
             // 53 + 53 + 1 = 107, one byte more than the log would hold after the append of the
             // second contact.
             std::filesystem::resize_file("LOG", kFirst.size() + kSecond.size() + 1);
         },
         "is longer than this program left it: 107 bytes, not 53 bytes"},
        {"appended to",
         [](const TempDir&) {
             // Opening for append keeps the same file and adds two bytes, 53 to 55. Closing it
             // flushes them to the file before the writer looks.
             FILE* f = std::fopen("LOG", "ab");
             std::fputs("XX", f);
             std::fclose(f);
         },
         "is longer than this program left it: 55 bytes, not 53 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("LOG", kFirst);
        LogFileWriter writer(realFileSystem(), "LOG");
        writer.noteCurrentFile();
        c.change(dir);
        // Both are taken after the change, so the checks below show that the refusal itself did
        // nothing: a deleted log is not created again, and a changed one keeps its bytes.
        const bool existed = dir.exists("LOG");
        const std::string changedTo = dir.read("LOG");
        LogFileWriter::Result result = writer.append(contact("W9XYZ"));
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.changedElsewhere);
        EXPECT_EQ(result.error->message(), "LOG: " + c.what);
        EXPECT_EQ(dir.exists("LOG"), existed);
        EXPECT_EQ(dir.read("LOG"), changedTo);
        // Writing the whole log from memory puts it right, and appends go on.
        QsoLog log;
        // Memory holds the contact already on disk and the refused one, so the rewrite brings in
        // W9XYZ without another append of it.
        log.append(contact("K1ABC"));
        log.append(contact("W9XYZ"));
        ASSERT_FALSE(writer.rewrite(log));
        EXPECT_EQ(dir.read("LOG"), kFirst + kSecond);
        // This works only if the rewrite also made the writer accept the new file as its own; held
        // against the old note, it would be refused again.
        ASSERT_TRUE(writer.append(contact("N0NE")));
        EXPECT_EQ(dir.read("LOG"), kFirst + kSecond + formatLogLine(contact("N0NE")) + "\r\n");
    }
}

TEST(LogWriter, AFileOrBytesThatAnotherProgramMadeAreNotAppendedTo) {
    TempDir dir;
    LogFileWriter writer(realFileSystem(), "LOG");
    // There is no log yet, and that is what gets noted: a LOG found at the first append must then
    // come from someone else, even with well-formed lines in it.
    writer.noteCurrentFile();
    dir.write("LOG", kFirst);
    LogFileWriter::Result result = writer.append(contact("W9XYZ"));
    EXPECT_TRUE(result.changedElsewhere);
    EXPECT_EQ(result.error->reason, "was made by another program after this one started");
    EXPECT_EQ(dir.read("LOG"), kFirst);

    // Bytes that another program added after a failed append are not taken for its own.
    FaultyFileSystem fs;
    LogFileWriter failing(fs, "LOG");
    failing.noteCurrentFile();
    // With the sync failing, the append is reported as failed although its bytes may be in the
    // file already, so the writer has an append of its own to finish.
    fs.failEvery("fsync", EIO);
    ASSERT_FALSE(failing.append(contact("W9XYZ")));
    fs.heal();
    dir.write("LOG", kFirst + "XX");
    // The file is now 55 bytes, a length that a half-written second line could also give (between
    // 53 and 106). Length cannot settle whose bytes they are; the "XX" after the first line has to
    // be told from the start of the writer's own line.
    result = failing.append(contact("W9XYZ"));
    EXPECT_TRUE(result.changedElsewhere);
    EXPECT_EQ(result.error->reason, "was written to by another program since the last contact");
    EXPECT_EQ(dir.read("LOG"), kFirst + "XX");
}

}  // namespace
}  // namespace logvane
