/*
 * Checks a band change by its visible and stored results: the new active band, the flashed
 * message, the panel and the mark in the next record. One test takes each step on a fresh console;
 * the other goes once round the whole cycle on a single console.
 */
#include "screen/band_change.h"

#include <gtest/gtest.h>

#include "flash_capture.h"
#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::FlashCapture;
using testing::ScriptedConsole;

ContestState stateOn(const char* name) {
    ContestState state;
    // The index from findBand is used directly, so the name has to be one the band table holds.
    state.activeBand = kBandTable[findBand(name)].mhz;
    return state;
}

TEST(BandChange, StepsToTheNextBandAnnouncesItAndShowsItOnThePanel) {
    const struct {
        const char *from, *to, *mhz, *panel;
        int messageColumn;
    } cases[] = {
        {"160M", "80M", "3.5", "    80M", 23}, {"80M", "40M", "7", "    40M", 23},
        {"40M", "20M", "14", "    20M", 23},   {"20M", "15M", "21", "    15M", 23},
        {"15M", "10M", "28", "    10M", 23},   {"10M", "160M", "1.8", "   160M", 22},
    };
    for (const auto& c : cases) {
        ScriptedConsole sc;
        // Has to be attached before the change, since the message line is blank again once
        // changeBand returns.
        FlashCapture flash(sc);
        ContestState state = stateOn(c.from);
        sc.console.locate(14, 45);
        sc.console.setColor(15, 0);
        changeBand(sc.console, state);

        EXPECT_EQ(state.activeBand, c.mhz);
        EXPECT_EQ(flash.text, std::string("Active Band is now ") + c.to);
        EXPECT_EQ(flash.column, c.messageColumn) << c.from;
        EXPECT_EQ(sc.text(11, 71, 7), c.panel);
        EXPECT_EQ(sc.colour(11, 77), 15);
        EXPECT_EQ(sc.screen().rowText(13), std::string(80, ' '));
        EXPECT_GE(sc.clock.monotonicMs(), 500);
        EXPECT_EQ(sc.speaker.tones, std::vector<std::string>{"L64G"});
        EXPECT_EQ(sc.console.cursorRow(), 14);
        EXPECT_EQ(sc.console.cursorColumn(), 45);
        // The cursor returns to where it was, but the colour ends at 7, not at the 15 set
        // beforehand.
        EXPECT_EQ(sc.console.foreground(), 7);
    }
}

TEST(BandChange, NextRecordCarriesTheBandOnlyWhenItDiffersFromTheLastMark) {
    ScriptedConsole sc;
    sc.terminal.graceMs = 10'000;
    ContestState state = stateOn("80M");
    state.lastLoggedBand = "3.5";
    state.onMarkPending = false;

    changeBand(sc.console, state);
    ContestState afterOne = state;
    EXPECT_EQ(buildRecord(ReceivedExchange{}, afterOne, "0230").bandMark(), "*7  ");

    // With the first press this makes six, 80M through 40M, 20M, 15M, 10M and 160M back to 80M.
    // The band then equals the last logged one, so the mark is four blanks.
    for (int press = 2; press <= 6; ++press) changeBand(sc.console, state);
    EXPECT_EQ(state.activeBand, "3.5");
    EXPECT_EQ(buildRecord(ReceivedExchange{}, state, "0230").bandMark(), "    ");
}

}  // namespace
}  // namespace logvane
