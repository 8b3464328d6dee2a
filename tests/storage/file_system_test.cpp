// The durable helpers under every single failing system call, a full disk and a crash: the
// file on disk is always the old one or the new one, whole, and an error names the file.
#include "storage/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include "storage/faulty_file_system.h"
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
            EXPECT_FALSE(dir.exists(temporaryPathFor("LOG")));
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
            if (std::string(c.name).starts_with("replace")) {
                // The next replace writes over whatever temporary the crash left behind.
                EXPECT_FALSE(replaceDurably(realFileSystem(), "LOG", "AGAIN\r\n"));
                EXPECT_EQ(dir.read("LOG"), "AGAIN\r\n");
                EXPECT_FALSE(dir.exists(temporaryPathFor("LOG")));
            }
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

}  // namespace
}  // namespace logvane
