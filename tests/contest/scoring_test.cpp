/*
 * Checks scoring from the log up to the screen: duplicate lookup, the score formula, digit
 * grouping, and the word flashed for a call being typed. The flash tests run checkNeeded on a
 * scripted console against a log from logOf. FlashWatch has to be hooked to the terminal before
 * that call, since it catches row 13 as it is presented.
 */
#include "contest/scoring.h"

#include <gtest/gtest.h>

#include <climits>

#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::ScriptedConsole;

QsoLog logOf(std::initializer_list<std::pair<const char*, const char*>> callsAndBands) {
    QsoLog log;
    ContestState state;
    for (const auto& [call, band] : callsAndBands) {
        // buildRecord is handed no band of its own, so the state has to carry it before each
        // record is built.
        state.activeBand = band;
        log.append(buildRecord({"0001", "A", call, "88", "CT"}, state, "2130"));
    }
    return log;
}

// Whole trimmed calls are compared: K1AB is only the start of a logged call and K1ABC/3 an
// extension of one, so neither matches.
TEST(IsDuplicate, OneContactPerStationWhateverTheBand) {
    const QsoLog log = logOf({{"K1ABC", "3.5"}, {"W1AW", "14"}});
    EXPECT_TRUE(isDuplicate("  K1ABC ", log));
    EXPECT_TRUE(isDuplicate("W1AW", log));
    EXPECT_FALSE(isDuplicate("K1ABC/3", log));
    EXPECT_FALSE(isDuplicate("K1AB", log));
    EXPECT_FALSE(isDuplicate("K1ABC", QsoLog{}));
}

TEST(RecomputeScore, TwoPointsPerValidContactTimesMultipliers) {
    ContestState state;
    state.validQsoCount = 10;
    state.multiplierCount = 7;
    recomputeScore(state);
    EXPECT_EQ(state.score, 140.0);
    // 2 x 3'000'000'000 x 77 is 462'000'000'000, which 32-bit arithmetic could not hold.
    state.validQsoCount = 3'000'000'000LL;
    state.multiplierCount = 77;
    recomputeScore(state);
    EXPECT_EQ(state.score, 462'000'000'000.0);
}

// LLONG_MIN has no positive counterpart in long long, so negating the value before grouping would
// overflow.
TEST(GroupThousands, CommaBetweenGroupsOfThree) {
    const std::pair<long long, const char*> cases[] = {{0, "0"},
                                                       {999, "999"},
                                                       {1000, "1,000"},
                                                       {1234, "1,234"},
                                                       {999999, "999,999"},
                                                       {1234567, "1,234,567"},
                                                       {-1234, "-1,234"},
                                                       {LLONG_MIN, "-9,223,372,036,854,775,808"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(groupThousands(value), text) << value;
}

// The flash is gone by the time checkNeeded returns, so watch what the terminal was shown.
struct FlashWatch {
    explicit FlashWatch(ScriptedConsole& s) {
        s.terminal.onPresent = [this](const ScreenModel& screen) {
            // Blank rows are passed over, or the present that erases the word would wipe what was
            // just caught.
            const std::string row = screen.rowText(13);
            if (row.find_first_not_of(' ') != std::string::npos) seen = row;
        };
    }
    std::string seen;
};

// The log holds W1 so that text without a call sign token can still produce a match.
TEST(CheckNeeded, LooksAtTheCallOfTheLineTypedSoFar) {
    const QsoLog log = logOf({{"K1ABC", "3.5"}, {"W1", "7"}});
    struct Case {
        const char* typed;
        const char* word;
        int column;
    };
    const Case cases[] = {{"K1ABC", "DUPE", 32},
                          {" K1ABC  ", "DUPE", 32},
                          {"99 B K1ABC", "DUPE", 32},
                          {"K1ABC 123 A 88 CT", "DUPE", 32},
                          {"123 A K1ABC/3 88 CT", "NEEDED", 31},
                          {"123 A W1AW 88 CT", "NEEDED", 31},
                          // No call sign token: the text itself, as typed.
                          {"W1", "DUPE", 32},
                          {"K1A", "NEEDED", 31},
                          {"W1AW", "NEEDED", 31}};
    for (const Case& c : cases) {
        ScriptedConsole s;
        FlashWatch watch(s);
        // A spot off row 13, to show that the cursor is put back afterwards.
        s.console.locate(14, 45);
        const std::int64_t start = s.clock.monotonicMs();
        checkNeeded(s.console, c.typed, log, kRules1990);
        // Columns count from 1, so DUPE at 32 follows 31 blanks.
        const std::string expected = std::string(c.column - 1, ' ') + c.word;
        EXPECT_EQ(watch.seen.substr(0, expected.size()), expected) << c.typed;
        EXPECT_EQ(s.speaker.tones, std::vector<std::string>{"L64G"});
        EXPECT_GE(s.clock.monotonicMs() - start, 500);
        EXPECT_EQ(s.screen().rowText(13), std::string(80, ' '));
        EXPECT_EQ(s.console.cursorRow(), 14);
        EXPECT_EQ(s.console.cursorColumn(), 45);
    }
}

TEST(CheckNeeded, EmptyLogIsAlwaysNeeded) {
    ScriptedConsole s;
    FlashWatch watch(s);
    checkNeeded(s.console, "K1ABC", QsoLog{}, kRules1990);
    // Offset 30 is column 31. If nothing was flashed, seen is empty and substr throws, which fails
    // the test too.
    EXPECT_EQ(watch.seen.substr(30, 6), "NEEDED");
}

}  // namespace
}  // namespace logvane
