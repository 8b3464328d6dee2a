// The figures while the contest runs: rates as contacts come and time passes, the off period
// after a start, and the 24 hours counted up to now.
#include "contest/contest_figures.h"

#include <gtest/gtest.h>

#include "support/records.h"

namespace logvane {
namespace {

using testing::makeRecord;

QsoRecord contact(std::string_view utc, std::string_view mark = "", std::string_view band = "") {
    return makeRecord(band, mark, utc, "0001", "A", "W1AA", "11", "CT");
}

int minuteOf(int hhmm) { return hhmm / 100 * 60 + hhmm % 100; }

TEST(ContestFigures, RatesOverTheLastTenAndSixtyMinutes) {
    ContestFigures figures;
    figures.add(contact("2100", "+2100", "*3.5"));
    for (int i = 0; i < 5; ++i) figures.add(contact("2130"));
    for (int i = 0; i < 3; ++i) figures.add(contact("2155"));
    struct Case {
        int now;
        long long rate10, rate60;
    };
    // Minutes are whole stamps: "the last 10 minutes" at 2204 are 2155 to 2204.
    for (const Case c : {Case{2155, 18, 9}, Case{2204, 18, 8}, Case{2205, 0, 8}, Case{2229, 0, 8},
                         Case{2230, 0, 3}, Case{2300, 0, 0}}) {
        SCOPED_TRACE(c.now);
        const FiguresNow now = figures.at(minuteOf(c.now));
        EXPECT_EQ(now.rate10, c.rate10);
        EXPECT_EQ(now.rate60, c.rate60);
    }
}

TEST(ContestFigures, TheRunCountsUpToNowAndTheLimitIsWarned) {
    ContestFigures figures;
    const FiguresNow empty = figures.at(minuteOf(2100));
    EXPECT_EQ(empty.onMinutes, 0);
    EXPECT_EQ(empty.leftMinutes, 24 * 60);
    EXPECT_FALSE(empty.off);

    figures.add(contact("2100", "+2100", "*3.5"));
    figures.add(contact("1000"));
    const FiguresNow evening = figures.at(minuteOf(1342));
    EXPECT_EQ(evening.onMinutes, 16 * 60 + 42);
    EXPECT_EQ(evening.leftMinutes, 7 * 60 + 18);
    EXPECT_EQ(evening.limitAt, 24 * 60);  // 2100 of the second day
    EXPECT_FALSE(evening.limitUsed());

    const FiguresNow over = figures.at(minuteOf(2130));
    EXPECT_EQ(over.onMinutes, 24 * 60 + 30);
    EXPECT_EQ(over.leftMinutes, 0);
    EXPECT_TRUE(over.limitUsed());
    EXPECT_EQ(over.limitAt, 24 * 60);
}

TEST(ContestFigures, AStartAfterAStopIsOffUntilTheNextContact) {
    ContestFigures figures;
    figures.add(contact("2100", "+2100", "*3.5"));
    figures.add(contact("0100", "-0100"));
    figures.startSession();

    const FiguresNow shortOff = figures.at(minuteOf(124));
    EXPECT_TRUE(shortOff.off);
    EXPECT_EQ(shortOff.offMinutes, 24);
    EXPECT_EQ(shortOff.onMinutes, 4 * 60);  // the break counts only once a contact follows
    EXPECT_EQ(shortOff.limitAt, -1);

    // A contact within 30 minutes: the break was operating time after all.
    ContestFigures resumed = figures;
    resumed.add(contact("0124", "+0124"));
    const FiguresNow on = resumed.at(minuteOf(130));
    EXPECT_FALSE(on.off);
    EXPECT_EQ(on.onMinutes, 4 * 60 + 30);

    // A contact after an hour: a real off period, not counted.
    figures.add(contact("0200", "+0200"));
    EXPECT_EQ(figures.at(minuteOf(210)).onMinutes, 4 * 60 + 10);
}

TEST(ContestFigures, AStartAfterACrashEndsTheRunAtItsLastContact) {
    ContestFigures figures;
    figures.add(contact("2100", "+2100", "*7"));
    figures.add(contact("2200"));  // no "-": the program never quit
    figures.startSession();
    const FiguresNow now = figures.at(minuteOf(2300));
    EXPECT_TRUE(now.off);
    EXPECT_EQ(now.offMinutes, 60);
    EXPECT_EQ(now.onMinutes, 60);
    EXPECT_EQ(now.bands[2], 2);
}

TEST(ContestFigures, AClockALittleBehindTheLatestStampIsNotADayLater) {
    ContestFigures figures;
    figures.add(contact("2100", "+2100", "*3.5"));
    figures.add(contact("2230"));
    const FiguresNow now = figures.at(minuteOf(2225));
    EXPECT_EQ(now.onMinutes, 90);
    EXPECT_EQ(now.rate10, 6);
}

}  // namespace
}  // namespace logvane
