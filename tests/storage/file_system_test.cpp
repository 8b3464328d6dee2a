// The durable helpers under every single failing system call, a full disk and a crash: the
// file on disk is always the old one or the new one, whole, and an error names the file.
#include "storage/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "support/faulty_file_system.h"
#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::TempDir;

using Operation = std::function<std::optional<IoError>(FileSystem&)>;

struct DurableCase {
    const char* name;
    std::optional<std::string> before;  // nullopt: the file does not exist yet
    std::string after;                  // the whole file once the operation succeeds
    Operation run;
};

const std::string kOld = "OLD LINE ONE\r\nOLD LINE TWO\r\n";
const std::string kNew = "NEW LINE\r\n";

std::vector<DurableCase> durableCases() {
    auto append = [](FileSystem& fs) { return appendDurably(fs, "LOG", kNew); };
    auto replace = [](FileSystem& fs) { return replaceDurably(fs, "LOG", kNew); };
    return {
        {"append to a file", kOld, kOld + kNew, append},
        {"append creating the file", std::nullopt, kNew, append},
        {"replace a file", kOld, kNew, replace},
        {"replace creating the file", std::nullopt, kNew, replace},
    };
}

// True when no temporary of LOG is left in the folder.
bool noTemporaries() {
    for (const std::string& name : realFileSystem().listFolder("."))
        if (isTemporaryFor(name, "LOG")) return false;
    return true;
}

void prepare(const TempDir& dir, const DurableCase& c) {
    if (c.before) dir.write("LOG", *c.before);
}

// The calls the operation makes when nothing fails, by name.
std::vector<std::string> cleanCalls(const DurableCase& c) {
    TempDir dir;
    prepare(dir, c);
    FaultyFileSystem fs;
    EXPECT_FALSE(c.run(fs)) << c.name;
    EXPECT_EQ(dir.read("LOG"), c.after) << c.name;
    return fs.callNames();
}

TEST(DurableWrites, EachFailingCallLeavesTheOldFileAndNamesIt) {
    for (const DurableCase& c : durableCases()) {
        const std::vector<std::string> calls = cleanCalls(c);
        ASSERT_GE(calls.size(), 4u) << c.name;
        const auto rename = std::find(calls.begin(), calls.end(), "rename");
        const int renameAt = static_cast<int>(rename - calls.begin()) + 1;
        for (int n = 1; n <= static_cast<int>(calls.size()); ++n) {
            TempDir dir;
            prepare(dir, c);
            FaultyFileSystem fs;
            fs.failCall(n, EIO);
            std::optional<IoError> error = c.run(fs);
            const std::string failed = fs.callNames().at(static_cast<std::size_t>(n - 1));
            SCOPED_TRACE(std::string(c.name) + ", failing call " + std::to_string(n) + " (" +
                         failed + ")");
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->file, "LOG");
            EXPECT_EQ(error->reason, std::strerror(EIO));
            if (rename != calls.end() && n > renameAt) {
                // Only the sync of the folder comes after the rename: the new file is in place.
                EXPECT_EQ(dir.read("LOG"), c.after);
            } else if (c.before) {
                EXPECT_EQ(dir.read("LOG"), *c.before);
            } else {
                // A log file without its state file would be refused at the next start.
                EXPECT_FALSE(dir.exists("LOG"));
            }
            EXPECT_TRUE(noTemporaries());
        }
    }
}

TEST(DurableWrites, ACrashAtAnyCallLeavesTheOldOrTheNewFileWhole) {
    for (const DurableCase& c : durableCases()) {
        const int calls = static_cast<int>(cleanCalls(c).size());
        for (int n = 1; n <= calls; ++n) {
            SCOPED_TRACE(std::string(c.name) + ", crash at call " + std::to_string(n));
            TempDir dir;
            prepare(dir, c);
            {
                FaultyFileSystem fs;
                fs.crashAtCall(n);
                EXPECT_THROW(c.run(fs), SimulatedCrash);
            }
            if (dir.exists("LOG")) {
                const std::string now = dir.read("LOG");
                EXPECT_TRUE(now == c.after || (c.before && now == *c.before)) << now;
            }
            // The next start removes whatever temporary the crash left behind.
            removeLeftoverTemporaries(realFileSystem(), "LOG");
            EXPECT_TRUE(noTemporaries());
            EXPECT_FALSE(replaceDurably(realFileSystem(), "LOG", "AGAIN\r\n"));
            EXPECT_EQ(dir.read("LOG"), "AGAIN\r\n");
        }
    }
}

TEST(DurableWrites, AFullDiskCutsNothingInHalf) {
    for (long long room : {0LL, 1LL, 5LL, static_cast<long long>(kNew.size()) - 1}) {
        for (const DurableCase& c : durableCases()) {
            SCOPED_TRACE(std::string(c.name) + " with room for " + std::to_string(room));
            TempDir dir;
            prepare(dir, c);
            FaultyFileSystem fs;
            fs.diskFullAfter(room);
            std::optional<IoError> error = c.run(fs);
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->message(), std::string("LOG: ") + std::strerror(ENOSPC));
            if (c.before)
                EXPECT_EQ(dir.read("LOG"), *c.before);
            else
                EXPECT_FALSE(dir.exists("LOG"));
        }
    }
}

TEST(FileReading, ReportsWhatStopsIt) {
    TempDir dir;
    dir.write("HERE", "A\r\nB");
    FaultyFileSystem fs;
    EXPECT_TRUE(fs.canRead("HERE"));
    EXPECT_FALSE(fs.canRead("MISSING"));
    EXPECT_EQ(fs.readFile("HERE").bytes, "A\r\nB");

    FileRead missing = fs.readFile("MISSING");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error->message(), std::string("MISSING: ") + std::strerror(ENOENT));

    fs.failEvery("read", EIO);
    FileRead broken = fs.readFile("HERE");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error->message(), std::string("HERE: ") + std::strerror(EIO));
    EXPECT_TRUE(broken.bytes.empty());
}

unsigned modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(DurableWrites, TheNewFileKeepsTheOldOnesModeAndOwner) {
    TempDir dir;
    dir.write("LOG", kOld);
    ASSERT_EQ(::chmod("LOG", 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown("LOG", 1234, 4321), 0);
    }
    ASSERT_FALSE(replaceDurably(realFileSystem(), "LOG", kNew));
    EXPECT_EQ(modeOf("LOG"), 0640u);
    if (root) {
        struct stat st {};
        ASSERT_EQ(::stat("LOG", &st), 0);
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 4321u);
    }
    // A new file gets what the umask allows, as any file the program creates.
    ASSERT_FALSE(replaceDurably(realFileSystem(), "FRESH", kNew));
    EXPECT_EQ(modeOf("FRESH"), 0666u & ~realFileSystem().creationMask());
}

TEST(DurableWrites, ALinkIsFollowedAndTheFileItNamesReplaced) {
    TempDir dir;
    std::filesystem::create_directories("elsewhere/deeper");
    dir.write("elsewhere/deeper/REAL", kOld);
    std::filesystem::create_symlink("deeper/REAL", "elsewhere/HOP");  // relative to its folder
    std::filesystem::create_symlink("elsewhere/HOP", "LOG");
    ASSERT_FALSE(replaceDurably(realFileSystem(), "LOG", kNew));
    EXPECT_TRUE(std::filesystem::is_symlink("LOG"));
    EXPECT_TRUE(std::filesystem::is_symlink("elsewhere/HOP"));
    EXPECT_EQ(dir.read("elsewhere/deeper/REAL"), kNew);
    ASSERT_FALSE(appendDurably(realFileSystem(), "LOG", kNew));
    EXPECT_EQ(dir.read("elsewhere/deeper/REAL"), kNew + kNew);
    // A link that goes round in a circle is left to the system to refuse.
    std::filesystem::create_symlink("LOOP", "LOOP");
    EXPECT_EQ(followLinks(realFileSystem(), "LOOP"), "LOOP");
    EXPECT_TRUE(replaceDurably(realFileSystem(), "LOOP", kNew).has_value());
}

// Written over in place: the same file (through a link), cut to the new bytes, a missing one
// made, and never a file that is not a regular one.
TEST(DurableWrites, AnOverwriteKeepsTheFileAndCutsItToTheNewBytes) {
    TempDir dir;
    dir.write("REAL", "a much longer old line\r\n");
    std::filesystem::create_symlink("REAL", "LINK");
    const auto inode = [](const char* name) {
        struct stat status {};
        ::stat(name, &status);
        return status.st_ino;
    };
    const auto before = inode("REAL");
    ASSERT_FALSE(overwriteDurably(realFileSystem(), "LINK", "short\r\n"));
    EXPECT_EQ(dir.read("REAL"), "short\r\n");
    EXPECT_EQ(inode("REAL"), before);
    EXPECT_TRUE(std::filesystem::is_symlink("LINK"));
    ASSERT_FALSE(overwriteDurably(realFileSystem(), "REAL", "longer than short\r\n"));
    EXPECT_EQ(dir.read("REAL"), "longer than short\r\n");
    ASSERT_FALSE(overwriteDurably(realFileSystem(), "MADE", kNew));
    EXPECT_EQ(dir.read("MADE"), kNew);
    std::filesystem::create_directory("FOLDER");
    const std::optional<IoError> folder = overwriteDurably(realFileSystem(), "FOLDER", kNew);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->file, "FOLDER");
}

// A file that cannot be opened for writing (read-only, another user's) is replaced whole, as
// the folder allows, and not refused: the commit's own replacement of it would succeed.
TEST(DurableWrites, AnOverwriteThatMayNotOpenTheFileReplacesIt) {
    for (const int error : {EACCES, EPERM}) {
        SCOPED_TRACE(std::strerror(error));
        TempDir dir;
        dir.write("REAL", "old line\r\n");
        FaultyFileSystem counting;
        ASSERT_FALSE(overwriteDurably(counting, "REAL", "counted\r\n"));
        const std::vector<std::string>& calls = counting.callNames();
        const int open =
            static_cast<int>(std::find(calls.begin(), calls.end(), "open") - calls.begin()) + 1;
        FaultyFileSystem files;
        files.failCall(open, error);
        ASSERT_FALSE(overwriteDurably(files, "REAL", "new line\r\n"));
        EXPECT_EQ(dir.read("REAL"), "new line\r\n");
        EXPECT_EQ(std::count(files.callNames().begin(), files.callNames().end(), "rename"), 1);
    }
}

TEST(DurableWrites, TheTemporaryIsNeverOneThatWasThere) {
    TempDir dir;
    dir.write("VICTIM", "KEEP\r\n");
    // The name earlier versions used, planted as a link and as a FIFO: neither is touched.
    std::filesystem::create_symlink("VICTIM", "LOG.logvane-tmp");
    ASSERT_EQ(::mkfifo("LOG.logvane-tmp.fifo01", 0600), 0);
    ASSERT_FALSE(replaceDurably(realFileSystem(), "LOG", kNew));
    EXPECT_EQ(dir.read("VICTIM"), "KEEP\r\n");
    EXPECT_EQ(dir.read("LOG"), kNew);
    // A name that is taken already (EEXIST from the exclusive create) is passed over.
    FaultyFileSystem fs;
    fs.failCall(2, EEXIST);  // the lstat, then the temporary's open
    ASSERT_FALSE(replaceDurably(fs, "LOG", kOld));
    EXPECT_EQ(fs.callNames().at(1), "open");
    EXPECT_EQ(dir.read("LOG"), kOld);
    // Leftovers are this program's regular files only: the FIFO and the link stay.
    dir.write("LOG.logvane-tmp.abc123", "HALF");
    dir.write("LOG.logvane-tmp.toolong7", "NOT OURS");
    removeLeftoverTemporaries(realFileSystem(), "LOG");
    EXPECT_FALSE(dir.exists("LOG.logvane-tmp.abc123"));
    EXPECT_TRUE(dir.exists("LOG.logvane-tmp.toolong7"));
    EXPECT_TRUE(std::filesystem::is_fifo("LOG.logvane-tmp.fifo01"));
    EXPECT_TRUE(std::filesystem::is_symlink("LOG.logvane-tmp"));
}

TEST(DurableWrites, AtStartTheLeftoversOfEveryFileNamedAfterTheLogGoAndNothingElse) {
    TempDir dir;
    dir.write("VICTIM", "KEEP\r\n");
    std::filesystem::create_directories("elsewhere");
    struct Case {
        const char* name;
        bool removed;
    };
    const Case cases[] = {
        {"LOG.logvane-tmp.abc123", true},      // the log's
        {"LOG.DAT.logvane-tmp.Zz9xY0", true},  // the state file's
        {"LOG.EDT.logvane-tmp.q1w2e3", true},  // the note of an edit or a deletion
        {"LOG.FRQ.logvane-tmp.000000", true},  // the frequency file's
        {"LOG.RUL.logvane-tmp.aaaaaa", true},  // any later file named after the log
        {"LOG.FRQ.logvane-tmp.toolong7", false},
        {"LOG.FRQ.logvane-tmp.abc12!", false},
        {"LOG.FRQ.logvane-tmp.", false},
        {"LOG.A.B.logvane-tmp.abc123", false},  // no name this program gives
        {"LOG..logvane-tmp.abc123", false},
        {"LOGBOOK.logvane-tmp.abc123", false},  // another log's
        {"LOGBOOK.FRQ.logvane-tmp.abc123", false},
        {"OTHER.FRQ.logvane-tmp.abc123", false},
        {"LOG.FRQ", false},
    };
    for (const Case& c : cases) dir.write(c.name, "HALF");
    // Special files with a temporary's name are not this program's: they stay, and so does what
    // a link points to.
    ASSERT_EQ(::mkfifo("LOG.FRQ.logvane-tmp.fifo01", 0600), 0);
    std::filesystem::create_symlink("VICTIM", "LOG.DAT.logvane-tmp.link01");
    // A side file that is a link has its temporaries beside the file it names.
    std::filesystem::create_symlink("elsewhere/REAL.EDT", "LOG.EDT");
    dir.write("elsewhere/REAL.EDT.logvane-tmp.abc123", "HALF");
    dir.write("elsewhere/LOG.EDT.logvane-tmp.abc123", "NOT OURS");

    removeLeftoverLogTemporaries(realFileSystem(), "LOG");
    for (const Case& c : cases) EXPECT_EQ(dir.exists(c.name), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_fifo("LOG.FRQ.logvane-tmp.fifo01"));
    EXPECT_TRUE(std::filesystem::is_symlink("LOG.DAT.logvane-tmp.link01"));
    EXPECT_EQ(dir.read("VICTIM"), "KEEP\r\n");
    EXPECT_FALSE(dir.exists("elsewhere/REAL.EDT.logvane-tmp.abc123"));
    EXPECT_TRUE(dir.exists("elsewhere/LOG.EDT.logvane-tmp.abc123"));

    // A log in another folder: the names are matched in that folder.
    dir.write("elsewhere/LOG.FRQ.logvane-tmp.abc123", "HALF");
    removeLeftoverLogTemporaries(realFileSystem(), "elsewhere/LOG");
    EXPECT_FALSE(dir.exists("elsewhere/LOG.FRQ.logvane-tmp.abc123"));
    EXPECT_FALSE(dir.exists("elsewhere/LOG.EDT.logvane-tmp.abc123"));
}

TEST(FileReading, OnlyARegularFileIsReadWhenAskedFor) {
    TempDir dir;
    ASSERT_EQ(::mkfifo("PIPE", 0600), 0);
    std::filesystem::create_directory("FOLDER");
    dir.write("PLAIN", "A\r\n");
    struct Case {
        const char* path;
        const char* what;
    };
    for (const Case& c : {Case{"PIPE", "is a named pipe (FIFO), not a regular file"},
                          Case{"FOLDER", "is a folder, not a regular file"},
                          Case{"/dev/zero", "is a character device, not a regular file"}}) {
        FileRead read = realFileSystem().readFile(c.path, true);
        ASSERT_FALSE(read) << c.path;
        EXPECT_EQ(read.error->message(), std::string(c.path) + ": " + c.what);
        ASSERT_TRUE(refuseIfNotRegular(realFileSystem(), c.path).has_value());
        EXPECT_EQ(refuseIfNotRegular(realFileSystem(), c.path)->reason, c.what);
    }
    EXPECT_TRUE(realFileSystem().canRead("PIPE"));  // seen, without waiting for a writer
    EXPECT_EQ(realFileSystem().readFile("PLAIN", true).bytes, "A\r\n");
    EXPECT_FALSE(refuseIfNotRegular(realFileSystem(), "PLAIN"));
    EXPECT_FALSE(refuseIfNotRegular(realFileSystem(), "MISSING"));
}

}  // namespace
}  // namespace logvane
