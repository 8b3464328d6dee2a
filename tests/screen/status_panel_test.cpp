/*
 * Feeds counts and a score through a ContestState to the three counter displays and reads rows 6
 * to 8 back. One test covers the width of the numbers, the other the repainting of a shorter
 * value, the colours and the cursor.
 */
#include "screen/status_panel.h"

#include <gtest/gtest.h>

#include <climits>

#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::ScriptedConsole;

// One value with its expected text in each display; the multiplier column differs because it takes
// no commas.
struct CounterCase {
    long long value;
    const char* multipliers;  // row 6, columns 71..77
    const char* validQsos;    // row 7
    const char* score;        // row 8
};

// Each counter fills exactly columns 71..77: commas while they fit, then plain digits, then a
// scaled form with its letter; nothing spills over the label or past column 77.
TEST(CounterDisplays, FitTheirSevenColumns) {
    // 999,999 just fits, while 1,000,000 needs nine columns and loses its commas. Scaling cuts off
    // and does not round: 12345678 shows 12345K. 1234567890 would need eight columns as 1234567K,
    // so it moves on to 1234M.
    const CounterCase cases[] = {
        {0, "      0", "      0", "      0"},          {7, "      7", "      7", "      7"},
        {140, "    140", "    140", "    140"},        {1234, "   1234", "  1,234", "  1,234"},
        {999999, " 999999", "999,999", "999,999"},     {1000000, "1000000", "1000000", "1000000"},
        {12345678, " 12345K", " 12345K", " 12345K"},   {123456789, "123456K", "123456K", "123456K"},
        {1234567890, "  1234M", "  1234M", "  1234M"}, {LLONG_MAX, "  9223P", "  9223P", "  9223P"},
    };
    for (const CounterCase& c : cases) {
        ScriptedConsole s;
        s.console.locate(6, 58);
        s.console.write("Multipliers: ");
        s.console.locate(7, 58);
        s.console.write("Valid QSOs: ");
        s.console.locate(8, 58);
        s.console.write("Score: ");
        ContestState state;
        state.multiplierCount = c.value;
        state.validQsoCount = c.value;
        // The score is a double, and LLONG_MAX rounds up to 2^63 here, one more than a long long
        // can hold; it must still read 9223P.
        state.score = static_cast<double>(c.value);
        showMultiplierCount(s.console, state);
        showValidQsoCount(s.console, state);
        showScore(s.console, state);
        // Reading 21 columns takes in the label and column 78, which must stay blank.
        EXPECT_EQ(s.text(6, 58, 21), std::string("Multipliers: ") + c.multipliers + " ") << c.value;
        EXPECT_EQ(s.text(7, 58, 21), std::string("Valid QSOs: ") + " " + c.validQsos + " ")
            << c.value;
        EXPECT_EQ(s.text(8, 58, 21), std::string("Score: ") + "      " + c.score + " ") << c.value;
    }
}

TEST(CounterDisplays, ColoursCursorAndNoTraceOfAWiderValue) {
    ScriptedConsole s;
    ContestState state;
    state.validQsoCount = 1234;
    state.multiplierCount = 1234;
    state.score = 1234;
    showValidQsoCount(s.console, state);
    showMultiplierCount(s.console, state);
    showScore(s.console, state);
    // Shorter values over 1234: without padding to seven columns, old digits would remain on the
    // left.
    state.validQsoCount = state.multiplierCount = 5;
    state.score = 50;

    s.console.locate(14, 40);
    showValidQsoCount(s.console, state);
    EXPECT_EQ(s.text(7, 71, 7), "      5");
    EXPECT_EQ(s.colour(7, 77), 15);
    EXPECT_EQ(s.console.cursorRow(), 14);  // the valid count puts the cursor back
    EXPECT_EQ(s.console.cursorColumn(), 40);
    EXPECT_EQ(s.console.foreground(), 7);

    showMultiplierCount(s.console, state);
    EXPECT_EQ(s.text(6, 71, 7), "      5");
    // Column 71 is blank here, so the padding is written in the value's colour too.
    EXPECT_EQ(s.colour(6, 71), 15);
    EXPECT_EQ(s.console.foreground(), 7);

    showScore(s.console, state);
    EXPECT_EQ(s.text(8, 71, 7), "     50");
    EXPECT_EQ(s.colour(8, 76), 15);
    EXPECT_EQ(s.console.foreground(), 7);
}

}  // namespace
}  // namespace logvane
