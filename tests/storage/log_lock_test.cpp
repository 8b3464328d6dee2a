// The lock on a log: taken over from a kill, refused with its reason when it cannot be had,
// and removed when the run that made it leaves no log.
#include "storage/log_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "support/faulty_file_system.h"
#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::TempDir;

TEST(LogLock, WhatStandsInTheLocksPlaceIsTakenOverOrRefusedByName) {
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> make;
        const char* reason;  // nullptr: taken
    };
    const Case cases[] = {
        {"nothing", [](const TempDir&) {}, nullptr},
        {"a file left by a kill", [](const TempDir& d) { d.write("TEST.LCK", ""); }, nullptr},
        {"a FIFO", [](const TempDir&) { ASSERT_EQ(::mkfifo("TEST.LCK", 0600), 0); }, nullptr},
        {"a folder", [](const TempDir&) { std::filesystem::create_directory("TEST.LCK"); },
         "it is a folder"},
        {"a link to a file",
         [](const TempDir& d) {
             d.write("ELSEWHERE", "KEEP");
             std::filesystem::create_symlink("ELSEWHERE", "TEST.LCK");
         },
         "it is a symbolic link"},
        {"a dangling link",
         [](const TempDir&) { std::filesystem::create_symlink("NOWHERE", "TEST.LCK"); },
         "it is a symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir);
        {
            LogLock lock(realFileSystem(), "TEST");
            if (!c.reason) {
                EXPECT_TRUE(lock.held());
                // And it locks: a second run is told the log is busy.
                LogLock second(realFileSystem(), "TEST");
                EXPECT_FALSE(second.held());
                EXPECT_TRUE(second.busy());
                continue;
            }
            EXPECT_FALSE(lock.held());
            EXPECT_FALSE(lock.busy());
            ASSERT_TRUE(lock.error());
            EXPECT_EQ(lock.error()->message(), std::string("TEST.LCK: ") + c.reason);
        }
        EXPECT_FALSE(dir.exists("NOWHERE"));
        if (dir.exists("ELSEWHERE")) {
            EXPECT_EQ(dir.read("ELSEWHERE"), "KEEP");
        }
    }
}

TEST(LogLock, ALockFileThatCannotBeOpenedIsRefusedWithTheSystemsReason) {
    TempDir dir;
    dir.write("TEST.LCK", "");
    FaultyFileSystem files;
    files.failEvery("open", EACCES);  // as for another owner's file of mode 0
    LogLock lock(files, "TEST");
    EXPECT_FALSE(lock.held());
    EXPECT_FALSE(lock.busy());
    ASSERT_TRUE(lock.error());
    EXPECT_EQ(lock.error()->message(), "TEST.LCK: Permission denied");
}

TEST(LogLock, ARunThatLeavesNoLogLeavesNoLockFile) {
    TempDir dir;
    { LogLock lock(realFileSystem(), "TEST"); }
    EXPECT_FALSE(dir.exists("TEST.LCK"));
    // Once the log exists the file stays, as it does when it was there before the run.
    {
        LogLock lock(realFileSystem(), "TEST");
        dir.write("TEST", "");
    }
    EXPECT_TRUE(dir.exists("TEST.LCK"));
    std::filesystem::remove("TEST");
    { LogLock lock(realFileSystem(), "TEST"); }
    EXPECT_TRUE(dir.exists("TEST.LCK"));
}

// A run that ends removes its lock file; another run that had just opened it must not take a
// lock on a file that has lost its name while a third makes a new one.
class RemovedWhileLocking : public FaultyFileSystem {
  public:
    int lockExclusive(int fd) override {
        if (!removed_) {
            removed_ = true;
            ::unlink("TEST.LCK");
        }
        return FaultyFileSystem::lockExclusive(fd);
    }

  private:
    bool removed_ = false;
};

TEST(LogLock, ALockFileRemovedWhileItIsLockedIsOpenedAgain) {
    TempDir dir;
    dir.write("TEST.LCK", "");
    RemovedWhileLocking files;
    LogLock lock(files, "TEST");
    ASSERT_TRUE(lock.held());
    ASSERT_TRUE(dir.exists("TEST.LCK"));
    LogLock other(realFileSystem(), "TEST");
    EXPECT_TRUE(other.busy());
}

}  // namespace
}  // namespace logvane
