/*
 * Checks how key presses and timer ticks turn into handler calls, first on the bare dispatcher and
 * then through the console with scripted keys and a clock moved by hand. A press is recorded by
 * raise only while its event is enabled, and its handler runs later, at a deliver or when the
 * console takes a key or waits. Handlers may raise, deliver and read keys themselves, so several
 * tests nest these calls. The last tests cover cursor movement and writing at the edges of the
 * screen.
 */
#include "console/events.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "console/console_services.h"
#include "console/line_editor.h"
#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::ScriptedConsole;

// A pending press is a flag and not a count: the two raises inside the first run lead to one more
// run, so the total is 2 and not 3.
TEST(EventDispatcher, PressesDuringOwnHandlerAreDeliveredOnceAfterIt) {
    EventDispatcher events;
    int runs = 0;
    events.setHandler(Event::F5, [&] {
        ++runs;
        // Only the first run raises the key again; otherwise each run would leave a new press
        // behind and the event would never come to rest.
        if (runs == 1) {
            events.raise(Event::F5);
            events.raise(Event::F5);
            events.deliver();  // a step boundary inside the handler: its own key waits
            EXPECT_EQ(runs, 1);
        }
    });
    events.enable(Event::F5);
    events.raise(Event::F5);
    // One outer call is enough for both runs: the press made during the handler is delivered after
    // it returns, before deliver itself ends.
    events.deliver();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(events.pending(Event::F5));
}

// Only an event's own handler blocks it. F3 therefore runs to its end within the deliver call made
// by the F10 handler, between that handler's two entries.
TEST(EventDispatcher, OtherHandlersRunInsideAHandler) {
    EventDispatcher events;
    std::vector<std::string> order;
    events.setHandler(Event::F10, [&] {
        order.push_back("f10 start");
        events.raise(Event::F3);
        events.deliver();
        order.push_back("f10 end");
    });
    events.setHandler(Event::F3, [&] { order.push_back("f3"); });
    events.enable(Event::F10);
    events.enable(Event::F3);
    events.raise(Event::F10);
    events.deliver();
    EXPECT_EQ(order, (std::vector<std::string>{"f10 start", "f3", "f10 end"}));
}

TEST(EventDispatcher, DisabledEventsAreNotRecordedAndDisablingDropsAPress) {
    EventDispatcher events;
    int runs = 0;
    events.setHandler(Event::F1, [&] { ++runs; });
    // The return value tells whether the press was recorded; a caller can use false to treat the
    // key as an ordinary one.
    EXPECT_FALSE(events.raise(Event::F1));
    events.enable(Event::F1);
    EXPECT_TRUE(events.raise(Event::F1));
    // Disabling forgets the recorded press, so enabling again does not bring it back and the
    // handler never runs.
    events.disable(Event::F1);
    events.enable(Event::F1);
    events.deliver();
    EXPECT_EQ(runs, 0);
}

TEST(EventDispatcher, HeldEventWaitsForRelease) {
    EventDispatcher events;
    int runs = 0;
    events.setHandler(Event::F10, [&] { ++runs; });
    events.enable(Event::F10);
    // Holding differs from disabling: a press raised during the hold is kept and is delivered at
    // the first deliver after the release.
    events.hold(Event::F10);
    events.raise(Event::F10);
    events.deliver();
    EXPECT_EQ(runs, 0);
    events.release(Event::F10);
    events.deliver();
    EXPECT_EQ(runs, 1);
}

TEST(EventDispatcher, ExclusiveEventWaitsUntilNoHandlerRunsAndFlagsSurviveTheThrow) {
    EventDispatcher events;
    bool reentered = false;
    // The handler leaves by an exception, which passes out through deliver to whoever called it.
    // Being exclusive, it may start only when no other handler is running, so the throw cannot cut
    // through a handler that is half done.
    events.setHandler(
        Event::F7, [] { throw ReenterExchange{}; }, /*exclusive=*/true);
    events.setHandler(Event::F10, [&] {
        events.raise(Event::F7);
        events.deliver();  // not delivered while the quit handler runs
        EXPECT_TRUE(events.pending(Event::F7));
    });
    events.enable(Event::F7);
    events.enable(Event::F10);
    events.raise(Event::F10);
    // The outer deliver first lets the F10 handler finish, then runs the waiting F7 handler, whose
    // exception arrives here.
    try {
        events.deliver();
    } catch (const ReenterExchange&) {
        reentered = true;
    }
    EXPECT_TRUE(reentered);
    // The running and pending marks must be cleared even though the handler threw; an event still
    // marked as running would hold back its own later presses.
    EXPECT_FALSE(events.running(Event::F10));
    EXPECT_FALSE(events.running(Event::F7));
    EXPECT_FALSE(events.pending(Event::F7));
}

TEST(ConsoleEvents, DisabledFunctionKeyReachesPollKeyAsExtendedKey) {
    ScriptedConsole s("<f3>x");
    std::optional<Key> key = s.console.pollKey();
    ASSERT_TRUE(key);
    EXPECT_EQ(*key, Key::extended(scan::F3));
    EXPECT_EQ(*s.console.pollKey(), Key::character('x'));
}

TEST(ConsoleEvents, EnabledKeyRunsItsHandlerAtThePollAndNeverReachesIt) {
    ScriptedConsole s("<f3>x");
    int runs = 0;
    s.console.onKey(Event::F3, [&] { ++runs; });
    s.console.enableKey(Event::F3);
    std::optional<Key> key;
    // A poll can return without a key, for instance when it has only served an event, so the loop
    // asks again until a character comes.
    while (!(key = s.console.pollKey())) {
    }
    EXPECT_EQ(*key, Key::character('x'));
    EXPECT_EQ(runs, 1);
}

TEST(ConsoleEvents, TimerFiresEverySixtySecondsOnlyWhileEnabled) {
    // Counted from enabling, a arrives at 59 s, before the first tick, and b at 61 s, after it.
    // The timer is then switched off, so the 120 s before c add nothing and the count stays at 1.
    ScriptedConsole s("<wait 59000>a<wait 2000>b<wait 120000>c");
    int ticks = 0;
    s.console.onTimer(std::chrono::minutes(1), [&] { ++ticks; });
    auto next = [&] {
        std::optional<Key> key;
        while (!(key = s.console.pollKey())) {
        }
        return *key;
    };
    s.console.enableTimer();
    EXPECT_EQ(next(), Key::character('a'));
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(next(), Key::character('b'));
    EXPECT_EQ(ticks, 1);
    s.console.disableTimer();
    EXPECT_EQ(next(), Key::character('c'));
    EXPECT_EQ(ticks, 1);
}

TEST(ConsoleEvents, WaitKeyDeliversEventsOnlyAfterItsKeyArrives) {
    ScriptedConsole s("<f5><wait 61000>y");
    std::vector<std::string> seen;
    s.console.onKey(Event::F5, [&] { seen.push_back("f5"); });
    s.console.onTimer(std::chrono::minutes(1), [&] { seen.push_back("tick"); });
    s.console.enableKey(Event::F5);
    s.console.enableTimer();
    // Both events fall due while this call waits: F5 at the start and the timer at 60 s. They are
    // held until y has arrived at 61 s, and then the tick is delivered ahead of F5, although F5
    // was pressed first.
    Key key = s.console.waitKey();
    EXPECT_EQ(key, Key::character('y'));
    EXPECT_EQ(seen, (std::vector<std::string>{"tick", "f5"}));
}

TEST(ConsoleEvents, TimedWaitKeepsTypedKeysForLaterAndLastsElapsedTime) {
    ScriptedConsole s("ab<wait 1000>");
    const auto start = s.clock.monotonicMs();
    // The typed a and b do not cut the wait short; they stay queued in order for the polls below.
    s.console.wait(std::chrono::milliseconds(500));
    EXPECT_GE(s.clock.monotonicMs() - start, 500);
    EXPECT_EQ(*s.console.pollKey(), Key::character('a'));
    EXPECT_EQ(*s.console.pollKey(), Key::character('b'));
}

// An idle poll sleeps in the terminal until the timer is due, or without limit while it is
// off: any fixed cap would wake an idle program for nothing.
TEST(ConsoleEvents, AnIdlePollWaitsExactlyUntilTheTimerOrForever) {
    // Stands in for a terminal on which nobody types: it notes the timeout of each read and
    // returns no key.
    struct WaitRecorder : Terminal {
        void present(const ScreenModel&) override {}
        std::optional<Key> readKey(std::chrono::milliseconds timeout) override {
            const int timeoutMs = static_cast<int>(timeout.count());
            waits.push_back(timeoutMs);
            // Moving the clock by the timeout plays the part of the sleep; without it the timer
            // would never fall due. A negative timeout means no limit, and the clock then stays
            // where it is.
            if (timeoutMs > 0) clock->advance(timeoutMs);
            return std::nullopt;
        }
        void bell() override {}
        testing::ManualClock* clock = nullptr;
        std::vector<int> waits;
    };
    testing::ManualClock clock;
    WaitRecorder terminal;
    terminal.clock = &clock;
    testing::RecordingSpeaker speaker;
    testing::RecordingPrinter printer;
    ConsoleServices console(terminal, clock, speaker, printer);
    int ticks = 0;
    console.onTimer(std::chrono::minutes(1), [&] { ++ticks; });

    // The timer has a handler but is not yet enabled, so this poll asks for an unlimited wait,
    // recorded as -1.
    EXPECT_FALSE(console.pollKey());
    console.enableTimer();
    // With 15 s of the minute gone, the next poll has 60000 - 15000 = 45000 ms left to sleep. The
    // poll after that starts a full period of 60000 ms.
    clock.advance(15000);
    EXPECT_FALSE(console.pollKey());  // sleeps the 45 s left, then the timer runs
    EXPECT_FALSE(console.pollKey());
    EXPECT_EQ(terminal.waits, (std::vector<int>{-1, 45000, 60000}));
    EXPECT_EQ(ticks, 2);
}

// A timer on the wall clock runs as each local minute begins, whenever it was enabled, and
// follows the local clock when that is set.
TEST(ConsoleEvents, AWallClockTimerRunsAtTheStartOfEveryLocalMinute) {
    struct WaitRecorder : Terminal {
        void present(const ScreenModel&) override {}
        std::optional<Key> readKey(std::chrono::milliseconds timeout) override {
            const int timeoutMs = static_cast<int>(timeout.count());
            waits.push_back(timeoutMs);
            if (timeoutMs > 0) clock->advance(timeoutMs);
            return std::nullopt;
        }
        void bell() override {}
        testing::ManualClock* clock = nullptr;
        std::vector<int> waits;
    };
    // At 45.250 s past the minute, 60 - 45.25 leaves 14.75 s, hence the first recorded wait of
    // 14750 ms.
    testing::ManualClock clock({2026, 11, 7, 21, 30, 45, 250});
    WaitRecorder terminal;
    terminal.clock = &clock;
    testing::RecordingSpeaker speaker;
    testing::RecordingPrinter printer;
    ConsoleServices console(terminal, clock, speaker, printer);
    std::vector<std::string> ticks;
    console.onTimer(
        std::chrono::minutes(1), [&] { ticks.push_back(console.timeText()); },
        ConsoleServices::TimerPhase::wallClock);

    console.enableTimer();
    EXPECT_FALSE(console.pollKey());  // 14.75 s to 21:31:00
    EXPECT_FALSE(console.pollKey());
    clock.setLocal({2026, 11, 7, 23, 59, 50, 0});  // the clock is set: due at its next minute
    EXPECT_FALSE(console.pollKey());
    EXPECT_FALSE(console.pollKey());
    EXPECT_FALSE(console.pollKey());
    // Setting the clock does not shorten the wait already planned: the third poll still sleeps
    // 60000 ms, from 23:59:50 to 00:00:50, and ticks there. Only then is the timer lined up with
    // the new minutes, by a wait of 10000 ms to 00:01:00.
    EXPECT_EQ(terminal.waits, (std::vector<int>{14750, 60000, 60000, 10000, 60000}));
    EXPECT_EQ(ticks, (std::vector<std::string>{"21:31:00", "21:32:00", "00:00:50", "00:01:00",
                                               "00:02:00"}));

    // Enabled again after a pause (the quit question), it waits for the next minute only.
    console.disableTimer();
    // The pause ends at 00:02:25.5, so enabling again leaves 34.5 s to 00:03:00. The part of the
    // minute spent disabled brings no tick of its own.
    clock.advance(25'500);
    console.enableTimer();
    EXPECT_FALSE(console.pollKey());
    EXPECT_EQ(terminal.waits.back(), 34500);
    EXPECT_EQ(ticks.back(), "00:03:00");
}

TEST(ConsoleEvents, AHandlersQuestionReadsOnlyKeysTypedAfterIt) {
    ScriptedConsole s("ay<f10>n<ret>b<wait 1000>");
    std::string answer;
    s.console.onKey(Event::F10, [&] {
        // Puts away the a and y typed before F10, so that the question is answered by the n typed
        // after it. When the handler ends they return to the queue ahead of the later b, which
        // gives the order a, y, b below.
        TypeAheadAside aside(s.console);
        editField(s.console, answer, 1);
    });
    s.console.enableKey(Event::F10);
    s.console.wait(std::chrono::milliseconds(500));  // keys typed meanwhile wait in the type-ahead
    EXPECT_EQ(answer, "N");
    std::string rest;
    // The result is dereferenced unchecked because the wait above has already collected all three
    // keys.
    for (int i = 0; i < 3; ++i) rest.push_back(static_cast<char>(s.console.pollKey()->code));
    EXPECT_EQ(rest, "ayb");
    EXPECT_TRUE(s.console.takeTypeAhead().empty());
}

TEST(ConsoleEvents, WorkAfterTheNextUpdateRunsOnceTheScreenIsShownAndBeforeTheNextKey) {
    // Every way of taking a key or waiting runs the work first, with the screen shown.
    const std::vector<std::function<void(ScriptedConsole&)>> takers = {
        [](ScriptedConsole& s) { EXPECT_EQ(s.console.waitKey().code, 'b'); },
        [](ScriptedConsole& s) { EXPECT_EQ(s.console.pollKey()->code, 'b'); },
        [](ScriptedConsole& s) { s.console.wait(std::chrono::milliseconds(10)); },
    };
    for (std::size_t i = 0; i < takers.size(); ++i) {
        SCOPED_TRACE(i);
        // Each way of taking a key gets a fresh console and script, so a task left over from one
        // round cannot affect the next.
        ScriptedConsole s("ab");
        std::vector<std::string> order;
        // Records the first four cells of row 1 at each present, which proves that the text was
        // already on screen when the work began.
        s.terminal.onPresent = [&](const ScreenModel& screen) {
            order.push_back("present " + screen.text(1, 1, 4));
        };
        s.console.write("done");
        s.console.afterNextUpdate([&] { order.push_back("first"); });
        s.console.afterNextUpdate([&] {
            order.push_back("second");
            // A task that takes a key itself (a failed write asks for one) does not run again,
            // and gets the first key: the work comes before any other use of the keys.
            EXPECT_EQ(s.console.waitKey().code, 'a');
        });
        takers[i](s);
        // Stops the test before the indexing below if fewer than three entries were recorded.
        ASSERT_GE(order.size(), 3u);
        EXPECT_EQ(order[0], "present done");
        EXPECT_EQ(order[1], "first");
        EXPECT_EQ(order[2], "second");
        // The nested waitKey in the second task is itself a way of taking a key, so it could start
        // the queued work over; a count of 1 shows that it does not.
        const auto runs = std::count(order.begin(), order.end(), "first");
        EXPECT_EQ(runs, 1);
    }
}

TEST(ConsoleScreen, WritesStayOnScreenAndNeverScroll) {
    ScriptedConsole s;
    s.console.locate(24, 1);
    // Eighty characters fill row 24 exactly, and the next write goes on at the start of row 25.
    s.console.write(std::string(80, 'x'));
    s.console.write(std::string(80, 'y'));
    // Row 25 is full by now, so these characters land on its last cell, column 80, instead of
    // scrolling row 24 away.
    s.console.write("zz");
    EXPECT_EQ(s.text(24, 1, 80), std::string(80, 'x'));
    EXPECT_EQ(s.text(25, 1, 79), std::string(79, 'y'));
    EXPECT_EQ(s.text(25, 80, 1), "z");
    EXPECT_EQ(s.console.cursorRow(), 25);
    // Positions off the screen are pulled to the nearest edge: row 0 becomes 1 and column 200
    // becomes 80.
    s.console.locate(0, 200);
    EXPECT_EQ(s.console.cursorRow(), 1);
    EXPECT_EQ(s.console.cursorColumn(), 80);
}

// The full row and the line end together count as one step down: from row 3 the cursor goes to row
// 4, not row 5, so no blank row appears between lines.
TEST(ConsoleScreen, WriteLineAfterAFullRowMovesOneRow) {
    ScriptedConsole s;
    s.console.locate(3, 1);
    s.console.writeLine(std::string(80, '_'));
    EXPECT_EQ(s.console.cursorRow(), 4);
    EXPECT_EQ(s.console.cursorColumn(), 1);
}

TEST(ConsoleScreen, CursorGuardRestoresPositionAndColourSeven) {
    ScriptedConsole s;
    s.console.locate(14, 40);
    {
        // The inner block ends the guard's life before the checks, since the cursor and colour are
        // put back when it is destroyed.
        CursorGuard guard(s.console);
        s.console.setColor(15);
        s.console.locate(1, 1);
        s.console.write("x");
    }
    EXPECT_EQ(s.console.cursorRow(), 14);
    EXPECT_EQ(s.console.cursorColumn(), 40);
    EXPECT_EQ(s.console.foreground(), 7);
}

}  // namespace
}  // namespace logvane
