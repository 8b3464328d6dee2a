// Replacing the log, its state file and its frequency file after a change: a stop at any call
// leaves files that start-up settles into the old ones or the new ones, and a failing write can
// be retried.
#include "storage/log_replacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>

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
    std::string frequencies;
    std::string logBytes() const { return logFileBytes(log); }
    std::string stateBytes() const { return formatStateLine(state) + "\r\n"; }
};

const std::string kOldFrequencies = "0001,3525000,CW\r\n0002,3526000,CW\r\n0003,3527000,CW\r\n";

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
    p.frequencies = kOldFrequencies;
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
    // The removed contact's frequency goes with it.
    removed.frequencies = kOldFrequencies.substr(0, 2 * 17);
    return {edited, removed};
}

// The change as the program makes it: the frequency file only when it changes.
LogReplacement changeTo(FileSystem& files, const Pair& fresh) {
    std::vector<SideFileBytes> sides;
    if (fresh.frequencies != kOldFrequencies) sides.push_back({"LOG.FRQ", fresh.frequencies});
    return LogReplacement(files, "LOG", "LOG.DAT", fresh.log, fresh.state, sides);
}

void writeOld(const TempDir& dir) {
    const Pair p = oldPair();
    dir.write("LOG", p.logBytes());
    dir.write("LOG.DAT", p.stateBytes());
    dir.write("LOG.FRQ", p.frequencies);
}

// A change whose state line is `longer` or shorter than the old one (the own call), so that the
// state file written over in place runs past its old end or is cut after its new line.
Pair withOwnCall(const std::string& call) {
    Pair p = newPairs()[0];
    p.state.ownCall = call;
    return p;
}

TEST(LogReplacement, StopAtEveryCallSettlesToTheOldFilesOrTheNewOnes) {
    const std::vector<Pair> pairs = newPairs();
    const struct {
        const char* name;
        Pair fresh;
    } changes[] = {
        {"an edit", pairs[0]},
        {"a deletion", pairs[1]},
        {"an edit with a longer state line", withOwnCall("KC9OPQ")},
        {"an edit with a shorter state line", withOwnCall("K9")},
    };
    ASSERT_GT(changes[2].fresh.stateBytes().size(), oldPair().stateBytes().size());
    ASSERT_LT(changes[3].fresh.stateBytes().size(), oldPair().stateBytes().size());
    int tornStates = 0;
    for (const auto& change : changes) {
        const Pair& fresh = change.fresh;
        // A stop before a call, and a stop inside a write that leaves half its bytes.
        for (const bool torn : {false, true}) {
            SCOPED_TRACE(std::string(change.name) + (torn ? ", the stopped write torn" : ""));
            int oldSeen = 0, newSeen = 0;
            for (int call = 1;; ++call) {
                SCOPED_TRACE("stop at call " + std::to_string(call));
                TempDir dir;
                writeOld(dir);
                FaultyFileSystem files;
                LogReplacement replacement = changeTo(files, fresh);
                files.crashAtCall(call, torn);
                bool finished = false;
                try {
                    ASSERT_FALSE(replacement.run());
                    finished = true;
                } catch (const SimulatedCrash&) {
                }
                files.heal();
                const std::string stateLeft = dir.read("LOG.DAT");
                tornStates +=
                    torn && stateLeft != oldPair().stateBytes() && stateLeft != fresh.stateBytes();
                // The next start: its leftovers removed, the change settled.
                removeLeftoverLogTemporaries(files, "LOG");
                ASSERT_FALSE(settleLogReplacement(files, "LOG", "LOG.DAT"));
                std::vector<std::string> names;
                for (const std::string& name : files.listFolder(".")) names.push_back(name);
                std::sort(names.begin(), names.end());
                EXPECT_EQ(names, (std::vector<std::string>{"LOG", "LOG.DAT", "LOG.FRQ"}));
                const bool isOld = dir.read("LOG") == oldPair().logBytes();
                const Pair expected = isOld ? oldPair() : fresh;
                ++(isOld ? oldSeen : newSeen);
                EXPECT_EQ(dir.read("LOG"), expected.logBytes());
                EXPECT_EQ(dir.read("LOG.DAT"), expected.stateBytes());
                EXPECT_EQ(dir.read("LOG.FRQ"), expected.frequencies);
                if (finished) break;
            }
            // The stops fell both before and after the log's rename.
            EXPECT_GT(oldSeen, 3);
            EXPECT_GT(newSeen, 3);
        }
    }
    // Torn writes left state files that were neither the old one nor the new one, for
    // start-up to write again.
    EXPECT_GT(tornStates, 0);
}

TEST(LogReplacement, FailedStateWriteIsRetriedFromWhereItStopped) {
    TempDir dir;
    writeOld(dir);
    const Pair fresh = newPairs()[0];
    FaultyFileSystem files;
    LogReplacement replacement = changeTo(files, fresh);
    // Room for the note (the state line and about 50 bytes) and the log, not for the state
    // file after them.
    files.diskFullAfter(
        static_cast<long long>(fresh.logBytes().size() + fresh.stateBytes().size() + 70));
    const std::optional<IoError> error = replacement.run();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "LOG.DAT: No space left on device");
    EXPECT_EQ(dir.read("LOG"), fresh.logBytes());
    // The state file is written over in place and may be cut: the note still holds its line.
    EXPECT_TRUE(dir.exists("LOG.EDT"));
    files.heal();
    const int callsBefore = files.calls();
    ASSERT_FALSE(replacement.run());
    EXPECT_TRUE(replacement.done());
    EXPECT_EQ(dir.read("LOG.DAT"), fresh.stateBytes());
    EXPECT_FALSE(dir.exists("LOG.EDT"));
    // Only the state file was written this time, in place and synced once: the log was not
    // written again.
    int renames = 0, syncs = 0;
    for (int i = callsBefore; i < files.calls(); ++i) {
        renames += files.callNames()[static_cast<std::size_t>(i)] == "rename";
        syncs += files.callNames()[static_cast<std::size_t>(i)] == "fsync";
    }
    EXPECT_EQ(renames, 0);
    EXPECT_EQ(syncs, 1);
}

// After the log's rename only the note stands for the other files: each of them is written
// over in place and synced before the note goes, and nothing but the note and the log is
// renamed or has its folder synced (an edit: 5 syncs, a deletion with its frequencies: 6).
TEST(LogReplacement, FilesAfterTheLogAreSyncedInPlaceBeforeTheNoteGoes) {
    const std::vector<Pair> pairs = newPairs();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        SCOPED_TRACE(i == 0 ? "an edit" : "a deletion");
        TempDir dir;
        writeOld(dir);
        FaultyFileSystem files;
        ASSERT_FALSE(changeTo(files, pairs[i]).run());
        const std::vector<std::string>& calls = files.callNames();
        const auto last = [&](const std::string& name) {
            return std::find(calls.rbegin(), calls.rend(), name).base() - calls.begin();
        };
        const auto unlink = std::find(calls.begin(), calls.end(), "unlink") - calls.begin();
        EXPECT_LT(last("write"), last("fsync"));
        EXPECT_LT(last("fsync"), unlink);
        EXPECT_EQ(unlink, static_cast<long>(calls.size()) - 1);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "rename"), 1);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "fsync"), i == 0 ? 5 : 6);
        EXPECT_EQ(dir.read("LOG.DAT"), pairs[i].stateBytes());
        EXPECT_EQ(dir.read("LOG.FRQ"), pairs[i].frequencies);
    }
}

// The note that a deletion leaves when it stops right after the log's rename.
std::string noteOfADeletion(const TempDir& dir) {
    const Pair removed = newPairs()[1];
    FaultyFileSystem counting;
    EXPECT_FALSE(changeTo(counting, removed).run());
    // The note is written in place: the first rename is the log's.
    int logRename = 0;
    for (int i = 0; i < counting.calls() && logRename == 0; ++i)
        if (counting.callNames()[static_cast<std::size_t>(i)] == "rename") logRename = i + 1;
    writeOld(dir);
    FaultyFileSystem files;
    LogReplacement replacement = changeTo(files, removed);
    files.failCall(logRename, EIO);
    const std::optional<IoError> error = replacement.run();
    EXPECT_TRUE(error && error->file == "LOG");
    dir.write("LOG", removed.logBytes());
    return dir.read("LOG.EDT");
}

TEST(LogReplacement, NotesOfTheFirstFormAreFinishedAndForeignOnesDroppedUnread) {
    const Pair removed = newPairs()[1];
    struct Case {
        const char* name;
        std::function<std::string(std::string)> change;  // of the deletion's note
        bool finished;
    };
    const Case cases[] = {
        {"as written", [](std::string note) { return note; }, true},
        {"of the first form, the state line alone",
         [](std::string note) {
             note.replace(0, note.find('\n'), "logvane replacement 1");
             return note.substr(0, note.find("\r\n") + 2);
         },
         true},
        {"naming a file elsewhere",
         [](std::string note) {
             const std::size_t at = note.find(".FRQ ");
             return note.replace(at, 4, "/../VICTIM");
         },
         false},
        {"cut inside a side file", [](std::string note) { return note.substr(0, note.size() - 1); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeOld(dir);
        dir.write("VICTIM", "KEEP");
        const std::string note = noteOfADeletion(dir);
        ASSERT_NE(note.find(".FRQ 34\n"), std::string::npos) << note;
        dir.write("LOG.EDT", c.change(note));
        ASSERT_FALSE(settleLogReplacement(realFileSystem(), "LOG", "LOG.DAT"));
        EXPECT_FALSE(dir.exists("LOG.EDT"));
        EXPECT_EQ(dir.read("LOG.DAT"), c.finished ? removed.stateBytes() : oldPair().stateBytes());
        const bool frequenciesToo = c.finished && std::string(c.name) == "as written";
        EXPECT_EQ(dir.read("LOG.FRQ"), frequenciesToo ? removed.frequencies : kOldFrequencies);
        EXPECT_EQ(dir.read("VICTIM"), "KEEP");
    }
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
