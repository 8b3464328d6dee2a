// Dating the times of a log within the 30 contest hours, and reading the --start date.
#include "contest/contest_period.h"

#include <gtest/gtest.h>

namespace logvane {
namespace {

// parseIsoDate gives an empty result for a text that is no date, so it may be dereferenced like
// this only for a literal known to be good.
const Date kFirstDay = *parseIsoDate("2026-11-07");

struct PlacementCase {
    const char* name;
    std::vector<std::string> stamps;
    std::vector<std::string> expected;  // "YYYY-MM-DD HHMM", with "!" when a note is given
};

// The date moves on when a time is lower than the one above it: 0000 after 2350 falls on the 8th,
// and 2100 after that stays there. The start counts as 2100 of the first day, which puts a first
// contact at 2055 on the 8th. Thirty hours from the start end at 0300 on the 9th, so 0259 fits and
// 0300 gets a note.
const PlacementCase kPlacements[] = {
    {"times after 2100 are on the first day",
     {"2100", "2359"},
     {"2026-11-07 2100", "2026-11-07 2359"}},
    {"a first contact before 2100 is on the second day", {"2055"}, {"2026-11-08 2055"}},
    {"midnight moves to the next day, and a later evening stays on it",
     {"2350", "0000", "2100", "0259"},
     {"2026-11-07 2350", "2026-11-08 0000", "2026-11-08 2100", "2026-11-09 0259"}},
    {"equal times keep the same date", {"2200", "2200"}, {"2026-11-07 2200", "2026-11-07 2200"}},
    {"2400 is the next day's 0000, noted",
     {"2359", "2400", "0001"},
     {"2026-11-07 2359", "2026-11-08 0000!", "2026-11-08 0001"}},
    {"a clock that went back cannot be put before the contact above it",
     {"0200", "2300", "0100"},
     {"2026-11-08 0200", "2026-11-08 2300", "2026-11-09 0100"}},
    {"the last minute fits; past the end, the next date all the same, noted",
     {"2300", "1200", "0259", "0300", "1000"},
     {"2026-11-07 2300", "2026-11-08 1200", "2026-11-09 0259", "2026-11-09 0300!",
      "2026-11-09 1000!"}},
    {"a stamp that is no time takes the time above it, or the start",
     {"    ", "2130", "1491", "-100"},
     {"2026-11-07 2100!", "2026-11-07 2130", "2026-11-07 2130!", "2026-11-07 2130!"}},
};

TEST(ContestDates, EachTimeGetsTheEarliestDateThatKeepsTheOrder) {
    for (const PlacementCase& c : kPlacements) {
        SCOPED_TRACE(c.name);
        const std::vector<PlacedTime> placed = placeTimes(c.stamps, kFirstDay);
        // The loop indexes expected and stamps by the size of placed, so a difference in length
        // has to stop the test here.
        ASSERT_EQ(placed.size(), c.expected.size());
        for (std::size_t i = 0; i < placed.size(); ++i) {
            // The mark shows only that there is a note, so the wording of notes can change without
            // touching the table.
            EXPECT_EQ(isoDate(placed[i].date) + " " + hhmm(placed[i]) +
                          (placed[i].note.empty() ? "" : "!"),
                      c.expected[i])
                << "stamp " << c.stamps[i];
        }
    }
}

TEST(ContestDates, MinutesSinceStartRunOnAcrossDays) {
    // From 2100 to 0300 is three hours on each side of midnight, 360 minutes; 2059 is one minute
    // short of a full day.
    const std::vector<PlacedTime> placed = placeTimes({"2100", "0300", "2059"}, kFirstDay);
    EXPECT_EQ(placed[0].sinceStart, 0);
    EXPECT_EQ(placed[1].sinceStart, 360);
    EXPECT_EQ(placed[2].sinceStart, 1439);
}

TEST(ContestDates, StartDateMustBeARealDayInItsForm) {
    EXPECT_EQ(isoDate(*parseIsoDate("2028-02-29")), "2028-02-29");
    EXPECT_EQ(compactDate(*parseIsoDate("2026-01-05")), "20260105");
    for (const char* bad : {"2026-02-29", "2026-11-31", "2026-13-01", "2026-00-10", "2026-1-07",
                            "07.11.2026", "2026-11-07x", "", "2026/11/07"}) {
        EXPECT_FALSE(parseIsoDate(bad)) << bad;
    }
}

TEST(ContestDates, PlacingAcrossTheEndOfAMonthAndYear) {
    const std::vector<PlacedTime> placed =
        placeTimes({"2200", "0100"}, *parseIsoDate("2026-12-31"));
    EXPECT_EQ(isoDate(placed[0].date), "2026-12-31");
    EXPECT_EQ(isoDate(placed[1].date), "2027-01-01");
}

}  // namespace
}  // namespace logvane

namespace logvane {
namespace {

// A day fits when the contact lies in the 30 hours from its 2100, so two days can fit at once:
// 2200 on the 8th is 25 hours into the 7th's period and 1 hour into the 8th's. A Saturday that
// fits wins. With none, the later day does: 0100 on the 11th is 4 hours after the 10th's start but
// 28 after the 9th's.
TEST(ContestDates, TheFirstDayOfAContestFromItsFirstContact) {
    struct Case {
        const char* date;
        int hour, minute;
        const char* firstDay;
    };
    // 2026-11-07 is a Saturday.
    const Case cases[] = {
        {"2026-11-07", 21, 0, "2026-11-07"},   // the first minute
        {"2026-11-08", 3, 30, "2026-11-07"},   // the first evening in local time
        {"2026-11-08", 20, 59, "2026-11-07"},  // the last minute before a day's start
        {"2026-11-08", 22, 0, "2026-11-07"},   // a late start: Saturday's contest, not Sunday's
        {"2026-11-09", 2, 59, "2026-11-07"},   // the last minute of the 30 hours
        {"2026-11-10", 22, 0, "2026-11-10"},   // no Saturday in reach: the day it fits best
        {"2026-11-11", 1, 0, "2026-11-10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(isoDate(contestFirstDayFor(*parseIsoDate(c.date), c.hour * 60 + c.minute)),
                  c.firstDay);
    }
}

}  // namespace
}  // namespace logvane
