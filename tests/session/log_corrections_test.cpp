// The corrections alone on the scripted console: the key that opens the browse, edits and the
// deletion saved as one change and told to the store's listeners, and what is refused.
#include "session/log_corrections.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "contest/exchange_parser.h"
#include "storage/frequency_file.h"
#include "storage/log_replacement.h"
#include "storage/state_file.h"
#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::ScriptedConsole;
using testing::TempDir;

// Clears the edit field whatever it holds (at most 30 characters).
std::string clearField() {
    std::string keys;
    // The 30 backspaces outnumber what the field holds, so a prefilled exchange of unknown length
    // is gone before new text is typed.
    for (int i = 0; i < 30; ++i) keys += "<bs>";
    return keys;
}

// State and sections are filled before the store, figures and corrections are made, and the
// corrections come last because they are handed the other two.
struct Fixture {
    Fixture() {
        state.activeBand = "3.5";
        state.ownCall = "K9OP";
        state.ownPrecedence = "B";
        state.ownCheck = "55";
        state.ownSection = "IL";
        state.rebuildOwnExchange();
        state.nextSerial = 1;
        sections.loadFrom(kRules1990.sections->groups());
        store.emplace(s.console, files, log, "TEST", "TEST.DAT", false,
                      LogStore::Exits{[] { FAIL() << "no quit is asked for"; },
                                      [] { FAIL() << "nothing is left unsaved"; }});
        // One change and the bytes of TEST at that moment are pushed together, so told[i] and
        // filesWhenTold[i] describe the same event.
        store->onChange([this](const LogChange& change) {
            told.push_back(change);
            // Told once both files hold the change.
            filesWhenTold.push_back(dir.read("TEST"));
        });
        figures.emplace(s.console, log, state, [] { return std::string("2130"); });
        // The switch printerLogOn must be seen live by the corrections: the edit test turns it on
        // after this constructor has run and still expects a printed line.
        corrections.emplace(
            s.console, files, "TEST", log, state, sections, kRules1990, *store, *figures,
            LogCorrections::Entry{
                [](const std::string& line) { return parseExchange(line, kRules1990); },
                [this] { ++sendLines; }, printerLogOn});
        corrections->addEntryKeys(keys);
        corrections->start();
        figures->start();
    }
    // A contact committed as the entry cycle does it, with a frequency.
    void commit(const ReceivedExchange& exchange, std::int64_t hz) {
        // The state is copied before the contact is built, because writeFirstState needs it as it
        // stood without this contact.
        const ContestState before = state;
        const QsoRecord record = buildRecord(exchange, state, "2130");
        log.append(record);
        figures->add(record);
        store->writeFirstState(before);
        store->append(record);
        // Taken after the append, so the log's size is the number of the contact just added: 1 for
        // the first, which leaves nextSerial at 2.
        const auto serial = static_cast<long long>(log.size());
        // A failed ASSERT returns from this helper, not from the test, and would leave nextSerial
        // and the state file behind the log.
        ASSERT_FALSE(appendFrequency(files, frequencyFileName("TEST"), serial, {hz, "CW"}));
        state.nextSerial = serial + 1;
        store->writeState(state);
    }
    // Different calls, sections and frequencies, so both contacts count, both sections are
    // multipliers, and the frequency entries can be told apart. Afterwards nextSerial is 3.
    void commitTwo() {
        commit({"123", "A", "K1ABC", "72", "CT"}, 3'525'000);
        commit({"5", "B", "W1AW", "55", "EMA"}, 3'530'000);
    }
    StateFileItems stateOnDisk() {
        const StateFileRead read = readStateFile(files, "TEST.DAT");
        // EXPECT and not ASSERT, since a function that returns a value cannot use ASSERT. An
        // unreadable file gives default items, and the test goes on as failed.
        EXPECT_TRUE(read.items) << read.error;
        return read.items.value_or(StateFileItems{});
    }

    TempDir dir;
    ScriptedConsole s;
    FileSystem& files = realFileSystem();
    QsoLog log;
    ContestState state;
    SectionTable sections;
    bool printerLogOn = false;
    int sendLines = 0;
    // Optional so that the constructor body can make them once the state is set. Members are
    // destroyed in reverse order, so the corrections go before the store and figures they refer
    // to.
    std::optional<LogStore> store;
    std::optional<FiguresView> figures;
    std::optional<LogCorrections> corrections;
    LineKeys keys;
    std::vector<LogChange> told;
    std::vector<std::string> filesWhenTold;
};

// Offering a key yields just an answer; the browse itself is run by browse(), which the tests
// below call directly.
TEST(LogCorrections, UpOpensTheBrowseOnlyAtAnEmptyLineOfALogWithContacts) {
    Fixture f;
    const Key up = Key::extended(scan::Up);
    EXPECT_EQ(f.keys.offer(up, ""), KeyAnswer::Refuse);  // nothing logged yet
    f.commit({"1", "A", "K1ABC", "72", "CT"}, 3'525'000);
    EXPECT_EQ(f.keys.offer(up, ""), KeyAnswer::OpenBrowse);
    EXPECT_EQ(f.keys.offer(up, "K1"), KeyAnswer::Refuse);
    EXPECT_EQ(f.keys.offer(Key::extended(scan::Down), ""), KeyAnswer::Refuse);
}

TEST(LogCorrections, AnEditIsRecountedSavedPrintedAndTold) {
    Fixture f;
    f.commitTwo();
    f.printerLogOn = true;
    // The second contact's call made that of the first: a duplicate, counting nothing.
    f.s.terminal.feed("<ret>" + clearField() + "5 b k1abc 55 ema<ret>y");
    // The keys are fed before this call because the browse reads them itself. It starts on the
    // last contact, so the Enter opens number 2.
    f.corrections->browse();

    ASSERT_EQ(f.told.size(), 1u);
    EXPECT_EQ(f.told[0].kind, LogChange::Kind::Edited);
    EXPECT_EQ(f.told[0].number, 2u);
    EXPECT_EQ(trim(f.told[0].record.callsign()), "K1ABC");
    EXPECT_EQ(f.filesWhenTold[0], logFileBytes(f.log));
    EXPECT_EQ(trim(f.log.at(2).callsign()), "K1ABC");
    // Contact 2 now repeats K1ABC on the same band, so one contact counts. Its EMA counts no more
    // either, which leaves CT as the one multiplier. The next serial stays 3, as an edit takes no
    // number.
    EXPECT_EQ(f.state.validQsoCount, 1);
    EXPECT_EQ(f.state.multiplierCount, 1);
    const StateFileItems disk = f.stateOnDisk();
    EXPECT_EQ(disk.nextSerial, 3);
    EXPECT_EQ(disk.validQsoCount, 1);
    EXPECT_EQ(disk.multiplierCount, 1);
    EXPECT_FALSE(f.dir.exists(replacementNotePathFor("TEST")));
    // The fixture's commit prints nothing, so the single line comes from the edit.
    ASSERT_EQ(f.s.printer.lines.size(), 1u);
    EXPECT_TRUE(f.s.printer.lines[0].ends_with("  EDITED")) << f.s.printer.lines[0];
    EXPECT_GE(f.sendLines, 1);  // row 14 is the send line again

    // The next commit appends to the replaced log, not to the file it replaced.
    f.commit({"9", "A", "N5XX", "10", "STX"}, 3'540'000);
    EXPECT_EQ(f.dir.read("TEST"), logFileBytes(f.log));
}

TEST(LogCorrections, OnlyTheLastContactIsDeletedAndItsFrequencyGoesWithIt) {
    Fixture f;
    f.commitTwo();
    const std::string before = f.dir.read("TEST");
    // On the first contact: refused with a word; a No and an Esc change nothing either.
    f.s.terminal.feed("<up><del><esc>");
    f.corrections->browse();
    // The n answers the question about deleting but leaves the browse open, hence the Esc.
    f.s.terminal.feed("<del>n<esc>");
    f.corrections->browse();
    EXPECT_TRUE(f.told.empty());
    EXPECT_EQ(f.dir.read("TEST"), before);
    EXPECT_EQ(f.log.size(), 2u);

    f.s.terminal.feed("<del>y");
    f.corrections->browse();
    ASSERT_EQ(f.told.size(), 1u);
    EXPECT_EQ(f.told[0].kind, LogChange::Kind::Deleted);
    // The listener gets the number and record the contact had, although the log now ends at 1.
    EXPECT_EQ(f.told[0].number, 2u);
    EXPECT_EQ(trim(f.told[0].record.callsign()), "W1AW");
    EXPECT_EQ(f.log.size(), 1u);
    EXPECT_EQ(f.state.nextSerial, 2);
    EXPECT_EQ(f.stateOnDisk().nextSerial, 2);
    EXPECT_EQ(f.dir.read("TEST"), logFileBytes(f.log));
    // Frequencies are kept by serial number, and the next contact takes number 2 again. An entry
    // left behind would stand under that contact's number.
    const FrequencyFileRead frequencies = readFrequencyFile(f.files, "TEST.FRQ", 2);
    EXPECT_EQ(frequencies.frequencies, (FrequencyTable{{1, {3'525'000, "CW"}}}));
}

TEST(LogCorrections, TheRefusalOfAnEarlierContactIsSaidOnTheMessageRow) {
    Fixture f;
    f.commitTwo();
    std::string said;
    // The message is gone once browse() returns, so the first text on row 15 is caught while the
    // screen is being presented. The 58 columns are exactly the length of the sentence.
    f.s.terminal.onPresent = [&](const ScreenModel& screen) {
        if (said.empty() && screen.text(15, 2, 20) != std::string(20, ' '))
            said = screen.text(15, 2, 58);
    };
    f.s.terminal.feed("<up><del><esc>");
    f.corrections->browse();
    EXPECT_EQ(said, "Only the last contact can be deleted; Enter edits this one");
    EXPECT_EQ(f.s.text(15, 2, 58), std::string(58, ' '));  // gone with the browse
}

}  // namespace
}  // namespace logvane
