// The log store alone on the scripted console: a failed write is said and run again until it
// succeeds, F10 there quits (or, once the quit saves, leaves unsaved), a log changed behind the
// program's back is written again from memory, and a half-written change is finished at the
// quit.
#include "session/log_store.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "storage/state_file.h"
#include "support/faulty_file_system.h"
#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::ScriptedConsole;
using testing::TempDir;

struct Left {};  // the program ended without saving

struct Fixture {
    Fixture() {
        state.ownCall = "K9OP";
        state.activeBand = "3.5";
        state.nextSerial = 1;
        store.emplace(s.console, files, log, "TEST", "TEST.DAT", false,
                      LogStore::Exits{[this] {
                                          ++quits;
                                          if (quit) quit();
                                      },
                                      [] { throw Left{}; }});
        store->onChange([this](const LogChange& change) { told.push_back(change.number); });
        s.terminal.onPresent = [this](const ScreenModel& screen) {
            std::vector<std::string> rows{trim(screen.text(13, 1, 80)),
                                          trim(screen.text(15, 1, 80))};
            if (!rows[0].empty() && (said.empty() || said.back() != rows)) said.push_back(rows);
        };
    }
    void commit(const char* call) {
        const QsoRecord record =
            buildRecord({std::to_string(log.size() + 1), "A", call, "72", "CT"}, state, "2130");
        const ContestState before = state;
        log.append(record);
        store->writeFirstState(before);
        store->append(record);
        state.nextSerial = static_cast<long long>(log.size()) + 1;
        store->writeState(state);
    }

    TempDir dir;
    ScriptedConsole s;
    FaultyFileSystem files;
    QsoLog log;
    ContestState state;
    std::optional<LogStore> store;
    int quits = 0;
    std::function<void()> quit;  // what the quit dialogue does, beyond being counted
    std::vector<std::size_t> told;
    std::vector<std::vector<std::string>> said;  // rows 13 and 15 of each problem shown
};

TEST(LogStore, AFailedWriteIsSaidAndRunAgainUntilItSucceedsAndF10AsksToQuit) {
    Fixture f;
    f.s.terminal.feed("x<f10>");
    int calls = 0;
    f.store->persist([&]() -> std::optional<IoError> {
        if (++calls < 3) return IoError{"TEST", "Input/output error"};
        return std::nullopt;
    });
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(f.quits, 1);  // the quit answered No: the write goes on
    ASSERT_FALSE(f.said.empty());
    EXPECT_EQ(f.said[0][0], "Cannot write TEST: Input/output error");
    EXPECT_EQ(f.said[0][1], "Press a key to try again, F10 to quit");
    EXPECT_EQ(trim(f.s.text(13, 1, 80)), "");  // both rows blank again
    EXPECT_EQ(trim(f.s.text(15, 1, 80)), "");

    // Once the quit is saving, F10 leaves without saving.
    f.commit("K1ABC");
    f.files.failEvery("rename", EIO);
    f.s.terminal.feed("<f10>");
    EXPECT_THROW(f.store->saveAtQuit(f.state, true), Left);
    EXPECT_EQ(f.said.back()[1], "Press a key to try again, F10 to leave unsaved");
}

TEST(LogStore, ALogChangedBehindTheProgramsBackIsWrittenAgainFromMemoryAtY) {
    Fixture f;
    f.commit("K1ABC");
    f.dir.write("TEST", "another program's line\r\n");
    f.s.terminal.feed("xy");  // only Y or F10 answers
    f.commit("W1AW");
    EXPECT_EQ(f.dir.read("TEST"), logFileBytes(f.log));
    EXPECT_EQ(f.log.size(), 2u);
    ASSERT_FALSE(f.said.empty());
    EXPECT_EQ(f.said[0][1], "Press Y to write the whole log again from memory, F10 to leave");

    f.dir.write("TEST", "another program's line\r\n");
    f.s.terminal.feed("<f10>");
    EXPECT_THROW(f.commit("N5XX"), Left);
    EXPECT_EQ(f.dir.read("TEST"), "another program's line\r\n");
}

TEST(LogStore, AChangeIsToldOnceSavedAndAHalfWrittenOneIsFinishedAtTheQuit) {
    Fixture f;
    f.commit("K1ABC");
    f.commit("W1AW");
    f.log.removeLast();
    f.state.nextSerial = 2;
    f.store->replace(f.state, {LogChange::Kind::Deleted, 2, {}});
    EXPECT_EQ(f.told, std::vector<std::size_t>{2});
    EXPECT_EQ(f.dir.read("TEST"), logFileBytes(f.log));

    // The next change cannot be written; F10 quits, and the quit saves it whole, with the side
    // file it carries, once the disk takes writes again.
    f.dir.write("TEST.FRQ", "0001,3525000,CW\r\n");
    f.log.removeLast();
    f.state.nextSerial = 1;
    f.files.failEvery("rename", EIO);
    f.quit = [&] {
        f.files.heal();
        f.store->saveAtQuit(f.state, true);
        throw Left{};
    };
    f.s.terminal.feed("<f10>");
    EXPECT_THROW(f.store->replace(f.state, {LogChange::Kind::Deleted, 1, {}}, {{"TEST.FRQ", ""}}),
                 Left);
    EXPECT_EQ(f.told, std::vector<std::size_t>{2});  // never told: the run ended in the quit
    EXPECT_EQ(f.dir.read("TEST"), "");
    EXPECT_EQ(f.dir.read("TEST.FRQ"), "");
    const StateFileRead read = readStateFile(f.files, "TEST.DAT");
    ASSERT_TRUE(read.items);
    EXPECT_EQ(read.items->nextSerial, 1);
    EXPECT_FALSE(f.dir.exists(replacementNotePathFor("TEST")));
}

// A change that stopped after its log's rename, its state file cut by a short write, leaves its
// note the only whole copy of that file's line: the quit finishes that change before it writes
// a note of its own over it, so that a stop at any call of the quit's save leaves files that
// start-up settles whole.
TEST(LogStore, AQuitFinishesAChangeCutInItsStateFileBeforeWritingItsOwnNote) {
    for (int stop = 1;; ++stop) {
        SCOPED_TRACE("stop at call " + std::to_string(stop) + " of the quit's save");
        Fixture f;
        f.commit("K1ABC");
        f.commit("W1AW");
        const std::string oldState = f.dir.read("TEST.DAT");
        f.log.replace(1, buildRecord({"1", "A", "K1ABC", "72", "EMA"}, f.state, "2130"));
        f.state.multiplierCount = 2;
        f.state.ownSection = "IL";
        const std::string newState = formatStateLine(f.state) + "\r\n";
        // Room for the note (the state line and about 50 bytes) and the log, and for a part of
        // the state line.
        f.files.diskFullAfter(
            static_cast<long long>(logFileBytes(f.log).size() + newState.size() + 70));
        bool finished = false;
        f.quit = [&] {
            const std::string cut = f.dir.read("TEST.DAT");
            ASSERT_NE(cut, oldState);
            ASSERT_NE(cut, newState);
            f.files.heal();
            f.files.crashAtCall(stop);
            f.store->saveAtQuit(f.state, true);
            finished = true;
            throw Left{};
        };
        f.s.terminal.feed("<f10>");
        try {
            f.store->replace(f.state, {LogChange::Kind::Edited, 1, {}});
            ADD_FAILURE() << "the change was written";
            return;
        } catch (const SimulatedCrash&) {
        } catch (const Left&) {
        }
        ASSERT_EQ(f.quits, 1);
        f.files.heal();
        // The next start.
        removeLeftoverLogTemporaries(f.files, "TEST");
        ASSERT_FALSE(settleLogReplacement(f.files, "TEST", "TEST.DAT"));
        EXPECT_EQ(f.dir.read("TEST"), logFileBytes(f.log));
        EXPECT_EQ(f.dir.read("TEST.DAT"), newState);
        EXPECT_FALSE(f.dir.exists(replacementNotePathFor("TEST")));
        if (finished) break;
    }
}

}  // namespace
}  // namespace logvane
