// The UTC clock of a whole run: row 1 against the stamps of the contacts, and the offset
// checked against the system's time zone at start-up.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "session/run_fixture.h"

namespace logvane::testing {
namespace {

// The main screen comes up 20 s before a minute ends; a contact logged 5 s into the next
// minute is stamped with it, and row 1 shows it already.
TEST(UtcClock, RowOneShowsTheMinuteTheContactIsStampedWith) {
    ContestRun r;
    r.run("TEST 5", std::string(kNewLogSetup) + "<wait 25000>123 a k1abc 72 ct<ret>y",
          {2026, 11, 7, 21, 30, 40, 0});
    ASSERT_EQ(r.dir.read("TEST").substr(0, 17), "*3.5  +0231  0231");
    EXPECT_EQ(r.text(1, 59, 21), " 9:31 PM    02:31 UTC") << r.dump();
}

// The UTC offset against the system's time zone, before any question of the log. The clock
// reads 21:30 local; row 1 shows the UTC of the offset in force, as every stamp does.
struct OffsetCase {
    const char* name;
    const char* commandLine;
    std::optional<int> zoneMinutes;  // what the system's time zone says; none: not known
    bool fromSystem = false;         // --utc-offset system
    const char* answer = "";         // the key that answers the question
    const char* question = "";       // row 23 while it is asked; "" when it must not be
    const char* utc = "";            // row 1, columns 71 to 75
};

void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.name; }

class UtcOffsetCheck : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(UtcOffsetCheck, AsksOnlyWhenTheZoneDisagrees) {
    const OffsetCase& c = GetParam();
    ContestRun r;
    r.options.utcOffsetFromSystem = c.fromSystem;
    r.prepare = [&](ScriptedConsole& s) { s.clock.zoneOffsetMinutes = c.zoneMinutes; };
    std::vector<std::string> rowsSeen;  // row 23 while a question is on it, each text once
    r.watch = [&](const ScreenModel& screen) {
        const std::string row = screen.rowText(23);
        if (row.find("(Y/N)") != std::string::npos && (rowsSeen.empty() || rowsSeen.back() != row))
            rowsSeen.push_back(row);
    };
    // The answer is typed after the question appears: keys typed before it are not taken.
    r.run(c.commandLine,
          std::string("x<wait 100>") + c.answer + "k9op<ret>b<ret>55<ret>il<ret>80m<ret>");
    if (*c.question) {
        ASSERT_FALSE(rowsSeen.empty());
        EXPECT_EQ(rowsSeen.front(), fixedWidth(c.question, 80));
    } else {
        EXPECT_TRUE(rowsSeen.empty()) << rowsSeen.front();
    }
    // The set-up went on with every answer where it belongs.
    EXPECT_EQ(r.text(14, 2, 26), "Send: # 0001 B K9OP 55 IL ") << r.dump();
    EXPECT_EQ(r.text(1, 71, 5), c.utc) << r.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UtcOffsetCheck,
    ::testing::Values(
        OffsetCase{.name = "y_takes_the_zones",
                   .commandLine = "TEST 0",
                   .zoneMinutes = 360,
                   .answer = "y",
                   .question = "System clock: UTC 03:30 = local + 6, but +0 gives 21:30. Use "
                               "+6? (Y/N) ",
                   .utc = "03:30"},
        OffsetCase{.name = "capital_y_too",
                   .commandLine = "TEST 0",
                   .zoneMinutes = 360,
                   .answer = "Y",
                   .question = "System clock: UTC 03:30 = local + 6, but +0 gives 21:30. Use "
                               "+6? (Y/N) ",
                   .utc = "03:30"},
        OffsetCase{.name = "n_keeps_the_given",
                   .commandLine = "TEST 0",
                   .zoneMinutes = 360,
                   .answer = "n",
                   .question = "System clock: UTC 03:30 = local + 6, but +0 gives 21:30. Use "
                               "+6? (Y/N) ",
                   .utc = "21:30"},
        OffsetCase{.name = "enter_keeps_the_given",
                   .commandLine = "TEST 0",
                   .zoneMinutes = 360,
                   .answer = "<ret>",
                   .question = "System clock: UTC 03:30 = local + 6, but +0 gives 21:30. Use "
                               "+6? (Y/N) ",
                   .utc = "21:30"},
        // The sign the other way round, which "UTC-6" suggests.
        OffsetCase{.name = "minus_six_for_central_time",
                   .commandLine = "TEST -6",
                   .zoneMinutes = 360,
                   .answer = "y",
                   .question = "System clock: UTC 03:30 = local + 6, but -6 gives 15:30. Use "
                               "+6? (Y/N) ",
                   .utc = "03:30"},
        // Summer time: the zone's offset for now, not its standard one.
        OffsetCase{.name = "summer_time",
                   .commandLine = "TEST 6",
                   .zoneMinutes = 300,
                   .answer = "y",
                   .question = "System clock: UTC 02:30 = local + 5, but +6 gives 03:30. Use "
                               "+5? (Y/N) ",
                   .utc = "02:30"},
        OffsetCase{.name = "east_of_greenwich_in_half_hours",
                   .commandLine = "TEST 0",
                   .zoneMinutes = -330,
                   .answer = "y",
                   .question = "System clock: UTC 16:00 = local - 5.5, but +0 gives 21:30. Use "
                               "-5.5? (Y/N) ",
                   .utc = "16:00"},
        OffsetCase{.name = "agreeing_offset_is_not_asked",
                   .commandLine = "TEST 6",
                   .zoneMinutes = 360,
                   .utc = "03:30"},
        OffsetCase{.name = "fraction_that_agrees",
                   .commandLine = "TEST -5.5",
                   .zoneMinutes = -330,
                   .utc = "16:00"},
        OffsetCase{.name = "unknown_zone_is_not_asked",
                   .commandLine = "TEST 0",
                   .zoneMinutes = std::nullopt,
                   .utc = "21:30"},
        // --utc-offset system: the log name alone, nothing asked.
        OffsetCase{.name = "from_the_system",
                   .commandLine = "TEST",
                   .zoneMinutes = 300,
                   .fromSystem = true,
                   .utc = "02:30"}),
    [](const ::testing::TestParamInfo<OffsetCase>& p) { return p.param.name; });

// The log name is the only question when the offset comes from the system.
TEST(UtcOffsetCheckText, FromTheSystemOnlyTheLogNameIsAsked) {
    ContestRun r;
    r.options.utcOffsetFromSystem = true;
    r.prepare = [](ScriptedConsole& s) { s.clock.zoneOffsetMinutes = 360; };
    r.run("", "x<wait 100>test<ret>k9op<ret>b<ret>55<ret>il<ret>80m<ret>");
    EXPECT_EQ(r.text(1, 71, 5), "03:30") << r.dump();
    EXPECT_EQ(r.text(10, 58, 22), "File:           TEST  ") << r.dump();
}

// A resumed log is checked too, before its band question.
TEST(UtcOffsetCheckText, AResumedLogIsCheckedBeforeTheBandQuestion) {
    ContestRun r;
    r.run("TEST 6", std::string(kNewLogSetup) + "123 a k1abc 72 ct<ret>y<f10>y<ret>x");
    ASSERT_TRUE(r.ended) << r.dump();
    r.prepare = [](ScriptedConsole& s) { s.clock.zoneOffsetMinutes = 300; };
    std::vector<std::string> order;
    r.watch = [&](const ScreenModel& screen) {
        for (const char* text : {"System clock:", "Initial Band"})
            if (screen.rowText(23).find(text) != std::string::npos ||
                screen.rowText(22).find(text) != std::string::npos)
                if (order.empty() || order.back() != text) order.push_back(text);
    };
    r.run("TEST 6", "x<wait 100>y40m<ret>");
    EXPECT_EQ(order, (std::vector<std::string>{"System clock:", "Initial Band"}));
    EXPECT_EQ(r.text(1, 71, 5), "02:30") << r.dump();
}

}  // namespace
}  // namespace logvane::testing
