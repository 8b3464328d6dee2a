// Replacing the log and its state file after a change: a stop at any call leaves a pair that
// start-up settles into the old files or the new ones, and a failing write can be retried.
#include "storage/log_replacement.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "storage/log_file.h"
#include "storage/state_file.h"
#include "support/faulty_file_system.h"
#include "support/records.h"
#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::TempDir;
constexpr auto record = testing::makeRecord;

struct Pair {
    QsoLog log;
    ContestState state;
    std::string logBytes() const { return logFileBytes(log); }
    std::string stateBytes() const { return formatStateLine(state) + "\r\n"; }
};

Pair oldPair() {
    Pair p;
    p.log.append(record("*3.5", "+2130", "2130", "0001", "A", "K1ABC", "72", "CT"));
    p.log.append(record("", "", "2131", "0002", "B", "W1AW", "55", "EMA"));
    p.log.append(record("", "", "2132", "0003", "Q", "K1ABC", "72", "CT"));
    p.state.nextSerial = 4;
    p.state.multiplierCount = 2;
    p.state.validQsoCount = 2;
    p.state.score = 8;
    p.state.ownCall = "K9OP";
    return p;
}

// The two changes the operator can make: a record replaced, the last one removed.
std::vector<Pair> newPairs() {
    Pair edited = oldPair();
    edited.log.replace(1, record("*3.5", "+2130", "2130", "0001", "A", "K1ABD", "72", "ME"));
    edited.state.multiplierCount = 3;
    edited.state.validQsoCount = 3;
    edited.state.score = 18;
    Pair removed = oldPair();
    removed.log.removeLast();
    removed.state.nextSerial = 3;
    return {edited, removed};
}

void writeOld(const TempDir& dir) {
    const Pair p = oldPair();
    dir.write("LOG", p.logBytes());
    dir.write("LOG.DAT", p.stateBytes());
}

TEST(LogReplacement, StopAtEveryCallSettlesToTheOldPairOrTheNewOne) {
    for (const Pair& fresh : newPairs()) {
        int oldSeen = 0, newSeen = 0;
        for (int call = 1;; ++call) {
            TempDir dir;
            writeOld(dir);
            FaultyFileSystem files;
            LogReplacement replacement(files, "LOG", "LOG.DAT", fresh.log, fresh.state);
            files.crashAtCall(call);
            bool finished = false;
            try {
                ASSERT_FALSE(replacement.run());
                finished = true;
            } catch (const SimulatedCrash&) {
            }
            files.heal();
            ASSERT_FALSE(settleLogReplacement(files, "LOG", "LOG.DAT"));
            EXPECT_FALSE(dir.exists("LOG.EDT")) << "call " << call;
            const std::string log = dir.read("LOG"), state = dir.read("LOG.DAT");
            if (log == oldPair().logBytes()) {
                EXPECT_EQ(state, oldPair().stateBytes()) << "call " << call;
                ++oldSeen;
            } else {
                EXPECT_EQ(log, fresh.logBytes()) << "call " << call;
                EXPECT_EQ(state, fresh.stateBytes()) << "call " << call;
                ++newSeen;
            }
            if (finished) break;
        }
        // The stops fell both before and after the log's rename.
        EXPECT_GT(oldSeen, 3);
        EXPECT_GT(newSeen, 3);
    }
}

TEST(LogReplacement, FailedStateWriteIsRetriedFromWhereItStopped) {
    TempDir dir;
    writeOld(dir);
    const Pair fresh = newPairs()[0];
    FaultyFileSystem files;
    LogReplacement replacement(files, "LOG", "LOG.DAT", fresh.log, fresh.state);
    // Room for the note (the state line and about 50 bytes) and the log, not for the state
    // file after them.
    files.diskFullAfter(
        static_cast<long long>(fresh.logBytes().size() + fresh.stateBytes().size() + 70));
    const std::optional<IoError> error = replacement.run();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "LOG.DAT: No space left on device");
    EXPECT_EQ(dir.read("LOG"), fresh.logBytes());
    EXPECT_EQ(dir.read("LOG.DAT"), oldPair().stateBytes());
    EXPECT_TRUE(dir.exists("LOG.EDT"));
    files.heal();
    const int callsBefore = files.calls();
    ASSERT_FALSE(replacement.run());
    EXPECT_TRUE(replacement.done());
    EXPECT_EQ(dir.read("LOG.DAT"), fresh.stateBytes());
    EXPECT_FALSE(dir.exists("LOG.EDT"));
    // Only the state file was renamed into place this time: the log was not written again.
    int renames = 0;
    for (int i = callsBefore; i < files.calls(); ++i)
        renames += files.callNames()[static_cast<std::size_t>(i)] == "rename";
    EXPECT_EQ(renames, 1);
}

TEST(LogReplacement, NoteThatIsNotOursIsDroppedWithoutChangingAnything) {
    TempDir dir;
    writeOld(dir);
    dir.write("LOG.EDT", "something else\n");
    ASSERT_FALSE(settleLogReplacement(realFileSystem(), "LOG", "LOG.DAT"));
    EXPECT_FALSE(dir.exists("LOG.EDT"));
    EXPECT_EQ(dir.read("LOG"), oldPair().logBytes());
    EXPECT_EQ(dir.read("LOG.DAT"), oldPair().stateBytes());
    // And with no note at all there is nothing to do.
    ASSERT_FALSE(settleLogReplacement(realFileSystem(), "LOG", "LOG.DAT"));
    EXPECT_EQ(dir.read("LOG.DAT"), oldPair().stateBytes());
}

}  // namespace
}  // namespace logvane
