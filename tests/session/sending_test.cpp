// The message keys in whole runs, with a keyer that records what it was asked to send.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run_fixture.h"
#include "session/sender.h"

namespace logvane {
namespace {

using testing::ContestRun;
using testing::kNewLogSetup;
using testing::RecordingKeyer;
using testing::ScriptedConsole;

using Actions = std::vector<std::string>;

// A run with a recording keyer whose messages last `sendingMs` (0: until aborted).
struct SendingRun : ContestRun {
    // Made in prepare, because it needs the console's clock, and therefore null until a run
    // begins. The run's options hold only a plain pointer to it, so the keyer has to outlive the
    // run.
    std::unique_ptr<RecordingKeyer> keyer;
    std::vector<std::string> cells;  // row 1, columns 49..57, at each change

    // With morse false the keyer stands for one that plays recordings. Both lambdas capture this,
    // so a SendingRun must not be copied or moved once built.
    explicit SendingRun(std::int64_t sendingMs = 0, bool morse = true) {
        prepare = [this, sendingMs, morse](ScriptedConsole& console) {
            keyer = std::make_unique<RecordingKeyer>(console.clock, sendingMs, morse);
            options.keyerDevice = keyer.get();
        };
        watch = [this](const ScreenModel& screen) {
            std::string now = screen.text(1, 49, 9);
            // Cells are gathered only while the entry line is up, which leaves out the setup
            // questions, and a repeated value is dropped, so the list holds changes and not
            // screens.
            if (screen.text(14, 2, 8) == "Send: # " && (cells.empty() || cells.back() != now))
                cells.push_back(now);
        };
    }
    // Tells whether the tone sounded at some time in the run, not when or how often.
    bool tone(const std::string& t) const {
        const auto& tones = s->speaker.tones;
        return std::find(tones.begin(), tones.end(), t) != tones.end();
    }
};

TEST(Sending, MessagesAreFilledAndEscStopsThemWithoutTouchingTheLine) {
    SendingRun r;
    r.options.keyer.afterCommit = "TU {mycall}";
    r.run("TEST 5", std::string(kNewLogSetup) +
                        "<f2>k1abc<f4><esc> 123 a 72 ct<ret>y"  // a contact, Esc mid-message
                        "<f4>");                                // the line is empty again
    // The first F4 takes the call being typed and serial 1. After the commit the line is empty, so
    // the second F4 falls back on the contact just logged, K1ABC, with the next serial, 2.
    EXPECT_EQ(r.keyer->actions,
              (Actions{"speed 28", "send CQ SS K9OP K9OP SS", "send K1ABC 1 B K9OP 55 IL", "abort",
                       "send TU K9OP", "send K1ABC 2 B K9OP 55 IL"}));
    ASSERT_EQ(r.commits.size(), 1u);
    EXPECT_NE(r.commits[0].log.find("0123  A   K1ABC       72  CT"), std::string::npos)
        << r.commits[0].log;
    // Four changes for four messages: F2 turns TX on and F4 follows while it is still on, Esc
    // clears it, the text after the commit turns it on again, and the last F4 finds it on.
    EXPECT_EQ(r.cells, (Actions{"28 WPM   ", "28 WPM TX", "28 WPM   ", "28 WPM TX"}));
    // Column 56 is the T of TX (49 + 7), which has a colour of its own beside the speed's.
    EXPECT_EQ(r.colour(1, 56), 12);
    EXPECT_EQ(r.colour(1, 49), 15);
}

TEST(Sending, EscWhenIdleEndsTheFieldAsBefore) {
    SendingRun r(1000);
    // The message lasts 1000 ms and the wait is 1500, so the keyer is idle when Esc comes, and no
    // abort is recorded.
    r.run("TEST 5", std::string(kNewLogSetup) + "<f6><wait 1500>k1abc<esc>");
    EXPECT_EQ(r.keyer->actions, (Actions{"speed 28", "send TU K9OP"}));
    // Esc ended the field and kept its empty answer: the entry starts again.
    EXPECT_EQ(r.text(14, 32, 20), "Rcvd: # _           ") << r.dump();
    EXPECT_EQ(r.cells.back(), "28 WPM   ");
}

TEST(Sending, AMessageKeyAtTheConfirmationLeavesTheContactToBeConfirmed) {
    SendingRun r(500);
    // F6 comes while the program waits for the y. It must not count as an answer: the y after it
    // still commits the contact.
    r.run("TEST 5", std::string(kNewLogSetup) + "k1abc 123 a 72 ct<ret><f6>y");
    EXPECT_EQ(r.keyer->actions, (Actions{"speed 28", "send TU K9OP"}));
    EXPECT_EQ(r.commits.size(), 1u);
}

TEST(Sending, PageUpAndPageDownSetTheSpeedWithinItsLimits) {
    SendingRun r;
    r.options.keyer.wpm = 48;
    r.run("TEST 5", std::string(kNewLogSetup) + "<pgup><pgup><pgdn>k<pgdn>");
    // Steps of 2 from 48: up to 50, a second Page Up that sends nothing to the keyer, then down to
    // 48 and 46.
    EXPECT_EQ(r.keyer->actions, (Actions{"speed 48", "speed 50", "speed 48", "speed 46"}));
    EXPECT_TRUE(r.tone("L64FA"));  // the second Page Up found the top
    EXPECT_EQ(r.text(1, 49, 9), "46 WPM   ");
    EXPECT_EQ(r.text(14, 40, 2), "K_");  // the typing went on around the speed keys
}

TEST(Sending, RefusalsAndUnboundKeysSoundATone) {
    SendingRun r(0, false);
    // The old prepare is moved along as inner and called first, because it makes the keyer that
    // refuseWith is set on. Calling r.prepare by name here would call this lambda again without
    // end.
    r.prepare = [&r, inner = r.prepare](ScriptedConsole& console) {
        inner(console);
        r.keyer->refuseWith = "voice: no sound device";
    };
    r.run("TEST 5", std::string(kNewLogSetup) + "<f2>");
    EXPECT_TRUE(r.keyer->actions.empty());
    EXPECT_TRUE(r.tone("L64EA"));
    const std::string note = "voice: no sound device";
    // Notes are centred on column 34: this one has 22 characters, so it starts 11 before.
    EXPECT_EQ(r.text(13, 34 - 11, static_cast<int>(note.size())), note) << r.dump();
    EXPECT_EQ(r.text(1, 49, 9), "         ");  // no speed for recordings
}

TEST(Sending, CharactersTheKeyerReadsAsCommandsAreLeftOutWithTheNote) {
    SendingRun r;
    r.options.keyer.messages = MessageTexts{{"F2", "CQ++ SS {mycall}--"}};
    r.prepare = [&r, inner = r.prepare](ScriptedConsole& console) {
        inner(console);
        r.keyer->unkeyed = "+-";
    };
    r.run("TEST 5", std::string(kNewLogSetup) + "<f2>");
    EXPECT_EQ(r.keyer->actions, (Actions{"speed 28", "send CQ SS K9OP"}));
    EXPECT_NE(r.text(13, 1, 80).find("keyer: what Morse cannot send was left out"),
              std::string::npos)
        << r.dump();
}

TEST(Sending, AMessageWithNothingToSendSoundsTheRefusalAndNamesTheEmptyField) {
    SendingRun r;
    r.options.keyer.messages = MessageTexts{{"F2", "{call}"}};
    std::vector<std::string> rowThirteen;
    // This takes the place of the fixture's own watch, so cells stays empty here. Row 13 is
    // recorded at each change because a note goes away by itself and may be gone when the run
    // ends.
    r.watch = [&rowThirteen](const ScreenModel& screen) {
        const std::string row = screen.text(13, 1, 80);
        if (rowThirteen.empty() || rowThirteen.back() != row) rowThirteen.push_back(row);
    };
    // No call typed and no contact yet: {call} has nothing in it.
    r.run("TEST 5", std::string(kNewLogSetup) + "<f2>k1abc<f2>");
    EXPECT_EQ(r.keyer->actions, (Actions{"speed 28", "send K1ABC"}));
    EXPECT_TRUE(r.tone("L64EA"));
    const std::string note = "keyer: nothing to send: {call} is empty";
    // One showing for two presses of F2: the second finds K1ABC typed and is sent.
    EXPECT_EQ(
        std::count_if(rowThirteen.begin(), rowThirteen.end(),
                      [&](const std::string& row) { return row.find(note) != std::string::npos; }),
        1)
        << r.dump();
    EXPECT_EQ(r.text(14, 40, 6), "K1ABC_");  // the typing went on
}

TEST(Sending, WithoutAKeyerTheKeysAndTheScreenAreAsBefore) {
    ContestRun r;
    std::vector<std::string> rowOne;
    r.watch = [&](const ScreenModel& screen) {
        // Eleven columns from 48, one more on each side than the speed cell takes.
        if (screen.text(14, 2, 8) == "Send: # ") rowOne.push_back(screen.text(1, 48, 11));
    };
    r.run("TEST 5", std::string(kNewLogSetup) + "k1<f2><pgup>");
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(rowOne.empty());
    for (const std::string& cells : rowOne) EXPECT_EQ(cells, std::string(11, ' '));
    // One for F2 and one for Page Up: without a keyer both are refused aloud.
    EXPECT_EQ(std::count(r.s->speaker.tones.begin(), r.s->speaker.tones.end(), "L64EA"), 2);
}

TEST(Sending, KeyerNotesShowOnRowThirteenOncePerMinute) {
    ScriptedConsole s;
    RecordingKeyer keyer(s.clock);
    KeyerSettings settings;
    // The sender is driven by hand, without a whole run, so the test can set the clock between
    // step boundaries. No message is sent, so empty fields will do.
    MessageSender sender(s.console, keyer, settings, [] { return MessageFields{}; });
    sender.start();
    const std::string note = "keyer: no answer from localhost:6789";
    const int column = 34 - 18;
    keyer.notes = {note};
    s.console.stepBoundary();
    EXPECT_EQ(s.text(13, column, 36), note);
    s.clock.advance(3500);
    s.console.stepBoundary();
    EXPECT_EQ(s.text(13, column, 36), std::string(36, ' '));  // gone after a while
    keyer.notes = {note};
    s.clock.advance(20000);
    s.console.stepBoundary();
    EXPECT_EQ(s.text(13, column, 36), std::string(36, ' '));  // not again within the minute
    keyer.notes = {note};
    // 63.5 s after the first showing but only 40 s after the note that was held back: the minute
    // runs from the last time it was shown, and a suppressed note does not start it again.
    s.clock.advance(40000);
    s.console.stepBoundary();
    EXPECT_EQ(s.text(13, column, 36), note);
}

}  // namespace
}  // namespace logvane
