/*
 * Runs the whole program on scripted keys through the questions that precede logging: the four
 * parts of the own exchange, then the starting band. Each test sets up its run first, since the
 * watch callback must be in place before the run starts. The callback catches questions while they
 * are on screen; the final screen, the state file and the recorded tones then show what became of
 * the answers.
 */
#include <gtest/gtest.h>

#include "run_fixture.h"

namespace logvane {
namespace {

using testing::ContestRun;

TEST(StationSetup, FourQuestionsBuildTheOwnExchangeInCapitals) {
    ContestRun r;
    bool prompts = false;
    r.watch = [&](const ScreenModel& screen) {
        // One screen must hold all four rows together; once it has, later screens cannot clear the
        // flag.
        prompts |= screen.text(18, 1, 32) == "What is your Station Call Sign: " &&
                   screen.text(19, 1, 24) == "What is your Precedent: " &&
                   screen.text(20, 1, 20) == "What is your Check: " &&
                   screen.text(21, 1, 27) == "What is your ARRL Section: ";
    };
    r.run("TEST 6",
          "x"
          "test<ret>a<ret>88<ret>stx<ret>"
          "80m<ret>");
    EXPECT_TRUE(prompts);
    EXPECT_EQ(r.text(14, 2, 26), "Send: # 0001 A TEST 88 STX");
}

TEST(StationSetup, AnEmptyCheckLeavesTwoBlanksInARow) {
    ContestRun r;
    r.run("TEST 6",
          "x"
          "k9op<ret>b<ret><ret>il<ret>"
          "80m<ret>");
    // The blanks on both sides of the check stay when it is empty, so K9OP and IL are two columns
    // apart.
    EXPECT_EQ(r.text(14, 2, 24), "Send: # 0001 B K9OP  IL ");
}

TEST(StationSetup, ADoubleQuoteIsRefusedBecauseTheStateFileCannotHoldIt) {
    ContestRun r;
    r.run("TEST 6",
          "x"
          "k9\"op<ret>b<ret>55<ret>i\"l<ret>"
          "80m<ret>"
          "<f10>y<ret>q");
    ASSERT_TRUE(r.ended) << r.dump();
    // The file puts quotes around its text fields, so a quote inside an answer would end the field
    // early. The typed K9"OP is stored as K9OP.
    EXPECT_EQ(r.dir.read("TEST.DAT"), "1,0,0,0,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    // One tone for each of the two quotes typed, in the call and in the section; other tones are
    // not counted.
    EXPECT_EQ(std::count(r.s->speaker.tones.begin(), r.s->speaker.tones.end(), "L64EA"), 2);
}

TEST(StationSetup, AnswersFromTheConfigFileAreShownAndEnterTakesEach) {
    struct Case {
        const char* keys;  // the four answers
        const char* exchange;
    } cases[] = {
        {"<ret><ret><ret><ret>", "Send: # 0001 U K9OP 75 IL"},
        {"<bs><bs>xx<ret><bs>a<ret><ret><bs><bs>wi<ret>", "Send: # 0001 A K9XX 75 WI"},
        // Esc and an answer erased before Enter keep the given answer, and the row shows it.
        {"<esc><bs><ret><bs><bs><ret><esc>", "Send: # 0001 U K9OP 75 IL"},
    };
    for (const Case& c : cases) {
        ContestRun r;
        r.options.rules = &kRulesCurrent;
        r.options.ownExchange = {"K9OP", "U", "75", "IL"};
        bool shown = false;
        std::string rows;  // the four answered rows, as the band question sees them
        r.watch = [&](const ScreenModel& screen) {
            shown |= screen.text(18, 1, 37) == "What is your Station Call Sign: K9OP_";
            // Rows 19 to 21 are read one column past the answer, so an underscore left there after
            // Enter would fail the comparison.
            if (screen.text(22, 1, 14) == "Initial Band S")
                rows = screen.text(18, 1, 36) + "|" + screen.text(19, 1, 26) + "|" +
                       screen.text(20, 1, 23) + "|" + screen.text(21, 1, 30);
        };
        r.run("TEST 6", std::string("x") + c.keys + "80m<ret>");
        EXPECT_TRUE(shown) << c.keys;
        const std::string exchange = c.exchange;
        EXPECT_EQ(r.text(14, 2, static_cast<int>(exchange.size())), exchange) << c.keys << r.dump();
        // These fixed positions need a one-letter precedence, a four-character call and a
        // two-digit check; a case with other lengths would cut the wrong text.
        const std::string call = exchange.substr(15, 4), precedence = exchange.substr(13, 1);
        EXPECT_EQ(rows, "What is your Station Call Sign: " + call + "|What is your Precedent: " +
                            precedence + " |What is your Check: 75 |What is your ARRL Section: " +
                            exchange.substr(23, 2) + " ")
            << c.keys;
    }
}

struct BandCase {
    const char* name;
    const char* answers;
    std::string bandName;
    std::vector<std::string> tones;
};

void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

class InitialBand : public ::testing::TestWithParam<BandCase> {};

TEST_P(InitialBand, AcceptsOnlyTheSixBandNames) {
    const BandCase& c = GetParam();
    ContestRun r;
    // With a state file present the exchange is not asked for, so the keys after x go straight to
    // the band question.
    r.dir.write("TEST.DAT", "1,0,0,0,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    bool question = false;
    r.watch = [&](const ScreenModel& screen) {
        question |= screen.text(22, 1, 36) == "Initial Band Selection (Ex: 80M)  \xAF ";
    };
    r.run("TEST 6", std::string("x") + c.answers);
    EXPECT_TRUE(question);
    // The name is right-aligned to end in column 77: 80M starts at 75, 160M at 74.
    EXPECT_EQ(r.text(11, 78 - static_cast<int>(c.bandName.size()), c.bandName.size()), c.bandName);
    std::vector<std::string> tones = r.s->speaker.tones;
    EXPECT_EQ(tones, c.tones);
}

// Text too short to be a band gives L64AD, an unknown band L16g. After 30M is refused, an empty
// Enter gives L16g again, as the text still stands.
INSTANTIATE_TEST_SUITE_P(
    Table, InitialBand,
    ::testing::Values(
        BandCase{"lower_case", "80m<ret>", "80M", {}},
        BandCase{"leading_blank", " 80M<ret>", "80M", {}},
        BandCase{"too_short_then_good", "6M<ret>40m<ret>", "40M", {"L64AD"}},
        BandCase{"empty_first_answer", "<ret>20m<ret>", "20M", {"L64AD"}},
        BandCase{"unknown_bands", "30M<ret>160<ret>15m<ret>", "15M", {"L16g", "L16g"}},
        BandCase{
            "refused_text_stays_on_empty_enter", "30M<ret><ret>10M<ret>", "10M", {"L16g", "L16g"}},
        BandCase{"fills_four_characters", "160M<ret>", "160M", {}}),
    [](const ::testing::TestParamInfo<BandCase>& p) { return p.param.name; });

}  // namespace
}  // namespace logvane
