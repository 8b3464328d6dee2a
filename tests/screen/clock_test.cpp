/*
 * Checks the conversion from local time to the clock texts and the way a display draws them on row
 * 1. The table test calls the conversion directly, while the others set a manual clock, tick a
 * display and read the screen back. They also separate the text kept from the last tick from a
 * stamp that reads the clock anew.
 */
#include "screen/clock.h"

#include <gtest/gtest.h>

#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::ManualClock;
using testing::ScriptedConsole;

TEST(Clock, TextsFromLocalTimeAndOffset) {
    // The offset is in hundredths of an hour and is added to local time: 550 is 5 h 30 min, so
    // 9:41 gives 15:11, and -30 is 18 minutes back, so 0:15 gives 23:57. The local text keeps hour
    // 0 as 0 AM and pads a single-digit hour with a blank.
    const struct {
        int hour, minute;
        double offset;
        const char *utc, *stamp, *local;
    } cases[] = {
        {21, 30, 500, "02:30", "0230", " 9:30 PM"},
        {0, 7, 500, "05:07", "0507", " 0:07 AM"},
        {0, 0, 0, "00:00", "0000", " 0:00 AM"},
        {12, 0, 0, "12:00", "1200", "12:00 PM"},
        {14, 5, 0, "14:05", "1405", " 2:05 PM"},
        {23, 59, 0, "23:59", "2359", "11:59 PM"},
        // Midnight wraps to 00:00, never 24:00.
        {19, 0, 500, "00:00", "0000", " 7:00 PM"},
        // Fractional offsets carry into the hours.
        {9, 41, 550, "15:11", "1511", " 9:41 AM"},
        {23, 45, 25, "00:00", "0000", "11:45 PM"},
        // Negative offsets wrap back into the previous day, never below zero.
        {2, 0, -500, "21:00", "2100", " 2:00 AM"},
        {0, 15, -30, "23:57", "2357", " 0:15 AM"},
    };
    for (const auto& c : cases) {
        const ClockTexts texts = clockTexts(c.hour, c.minute, c.offset);
        EXPECT_EQ(texts.utc, c.utc) << c.hour << ":" << c.minute << " + " << c.offset;
        EXPECT_EQ(texts.stamp, c.stamp) << c.hour << ":" << c.minute << " + " << c.offset;
        EXPECT_EQ(texts.local, c.local) << c.hour << ":" << c.minute;
    }
}

TEST(Clock, TickDrawsRowOneAndRestoresCursorAndColour) {
    ScriptedConsole sc;  // local 2026-11-07 21:30
    ClockDisplay clock(500);
    EXPECT_EQ(clock.clockUtcText(), "");
    sc.console.locate(14, 40);
    sc.console.setColor(10, 0);
    clock.tick(sc.console);

    EXPECT_EQ(sc.text(1, 1, 10), "11-07-2026");
    EXPECT_EQ(sc.text(1, 59, 21), " 9:30 PM    02:30 UTC");
    for (int column : {1, 10, 59, 79}) EXPECT_EQ(sc.colour(1, column), 15) << column;
    // Ten columns of date, these 48 blanks, 21 columns of clock and the blank in column 80 account
    // for the whole row.
    EXPECT_EQ(sc.text(1, 11, 48), std::string(48, ' '));
    EXPECT_EQ(sc.text(1, 80, 1), " ");
    EXPECT_EQ(clock.clockUtcText(), "02:30");
    EXPECT_EQ(sc.console.cursorRow(), 14);
    EXPECT_EQ(sc.console.cursorColumn(), 40);
    EXPECT_EQ(sc.console.foreground(), 7);
}

TEST(Clock, LineKeepsItsWidthAcrossTheHour) {
    ScriptedConsole sc;
    ClockDisplay clock(500);
    sc.clock.setLocal({2026, 11, 7, 12, 59, 0, 0});
    clock.tick(sc.console);
    EXPECT_EQ(sc.text(1, 58, 23), " 12:59 PM    17:59 UTC ");
    sc.clock.setLocal({2026, 11, 7, 13, 0, 0, 0});
    clock.tick(sc.console);
    // The hour loses a digit here, so a blank must replace the leading 1 of 12:59. Reading one
    // column beyond each end of the text would reveal a shift or a leftover.
    EXPECT_EQ(sc.text(1, 58, 23), "  1:00 PM    18:00 UTC ");
}

TEST(Clock, StampIsTheTimeOfTheCallNotOfTheLastTick) {
    ScriptedConsole sc;
    ClockDisplay clock(500);
    clock.tick(sc.console);
    // Ninety seconds carry 21:30 to 21:31, but without another tick the kept text and the screen
    // stay at 02:30.
    sc.clock.advance(90'000);
    EXPECT_EQ(clock.utcStamp(sc.console), "0231");
    EXPECT_EQ(clock.clockUtcText(), "02:30");
    EXPECT_EQ(sc.text(1, 59, 21), " 9:30 PM    02:30 UTC");
}

// Moves on by a millisecond at every reading, so two readings in one tick would show.
class CreepingClock : public ManualClock {
  public:
    using ManualClock::ManualClock;
    LocalDateTime localNow() override {
        // The reading is taken before the clock moves, so the first caller still gets the starting
        // time.
        LocalDateTime now = ManualClock::localNow();
        advance(1);
        return now;
    }
};

TEST(Clock, TickAtMidnightShowsDateAndTimeOfOneReading) {
    // One millisecond before midnight: a second reading would fall on 11-08 at 00:00, and a tick
    // that mixed the two would pair a date with the wrong time.
    CreepingClock clock({2026, 11, 7, 23, 59, 59, 999});
    testing::ScriptedTerminal terminal(clock);
    testing::RecordingSpeaker speaker;
    testing::RecordingPrinter printer;
    ConsoleServices console(terminal, clock, speaker, printer);
    ClockDisplay display(0);
    display.tick(console);
    EXPECT_EQ(console.screen().text(1, 1, 10), "11-07-2026");
    EXPECT_EQ(console.screen().text(1, 59, 21), "11:59 PM    23:59 UTC");
}

}  // namespace
}  // namespace logvane
