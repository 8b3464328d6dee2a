// The band follows a scripted radio: the rules of the follow, what row 1 shows, and the
// frequency file that each commit with a radio answering adds to.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "run_fixture.h"
#include "support/scripted_radio.h"

namespace logvane {
namespace {

using testing::ContestRun;
using testing::logLine;
using testing::ScriptedRadio;

// The keys of a new log's set-up for K9OP B 55 IL, the band question left to `band`.
std::string setupThenBand(const std::string& band) {
    return std::string(
               "x"
               "k9op<ret>b<ret>55<ret>il<ret>") +
           band;
}

struct RadioRun : ContestRun {
    std::unique_ptr<ScriptedRadio> radio;
    // Called once the radio exists, to place its first readings.
    std::function<void(ScriptedRadio&)> tune;
    std::string bandQuestion;  // the band field as first shown (row 22 from column 39)
    bool announced40 = false, announced15 = false, announced80 = false;
    bool refused = false;  // F5 refused while the radio was on 3535 kHz

    struct Move {
        std::size_t afterCommits;
        std::int64_t hz;
        const char* mode;
    };
    // The radio starts on `hz` and makes each move once that many contacts are committed.
    void startOn(std::int64_t hz, const char* mode, std::vector<Move> moves = {}) {
        tune = [this, hz, mode, moves](ScriptedRadio& scripted) {
            scripted.tuneAt(0, hz, mode);
            scripted.onRead = [this, &scripted, moves, seen = std::size_t{0}]() mutable {
                if (commits.size() == seen) return;
                seen = commits.size();
                for (const Move& move : moves)
                    if (move.afterCommits == seen) scripted.tune(move.hz, move.mode);
            };
        };
    }

    RadioRun() {
        prepare = [this](testing::ScriptedConsole& console) {
            radio = std::make_unique<ScriptedRadio>(console.clock);
            if (tune) tune(*radio);
            options.radio = radio.get();
        };
        watch = [this](const ScreenModel& screen) {
            if (bandQuestion.empty() && screen.text(22, 1, 14) == "Initial Band S")
                bandQuestion = screen.text(22, 39, 5);
            announced40 |= screen.text(13, 23, 22) == "Active Band is now 40M";
            announced15 |= screen.text(13, 23, 22) == "Active Band is now 15M";
            announced80 |= screen.text(13, 23, 22) == "Active Band is now 80M";
            refused |= screen.text(13, 5, 57) ==
                       "The band follows the radio (3535.0 kHz): change it there.";
        };
    }
};

TEST(RadioFollow, TheBandFollowsTheRadioAndEachContactKeepsItsFrequency) {
    RadioRun r;
    r.startOn(14'025'300, "CW", {{1, 7'025'000, "CW"}, {2, 145'000'000, "FM"}});
    // The band question offers the radio's band; Enter takes it.
    r.run("TEST 6", setupThenBand("<ret>") +
                        "1 a k1abc 11 ct<ret>y"
                        "<wait 100>"
                        "2 a w1aw 22 ema<ret>y"
                        "<wait 100>"
                        "3 a n2bb 33 wny<ret>y");
    EXPECT_EQ(r.bandQuestion, "20M_ ");
    ASSERT_EQ(r.commits.size(), 3u) << r.dump();
    EXPECT_EQ(r.commits[0].log, logLine("*14", "+0330", "0330", "0001", "A", "K1ABC", "11", "CT"));
    // The radio moved to 40 m: the band change as F5 makes it, and the next contact's mark.
    EXPECT_TRUE(r.announced40);
    EXPECT_EQ(r.commits[1].log.substr(53, 55),
              logLine("*7", "", "0330", "0002", "A", "W1AW", "22", "EMA"));
    // 145 MHz is no contest band: the band stays, the next contact has no mark.
    EXPECT_EQ(r.commits[2].log.substr(106, 4), "    ");
    EXPECT_EQ(r.text(11, 75, 3), "40M");
    // 145 MHz is not on 40 m: the contact keeps no frequency rather than a wrong one.
    EXPECT_EQ(r.dir.read("TEST.FRQ"), "0001,14025300,CW\r\n0002,7025000,CW\r\n");
    // Row 1 between the date and the title: off the contest bands in bright red.
    EXPECT_EQ(r.text(1, 12, 19), "145000.0 FM        ");
    EXPECT_EQ(r.colour(1, 12), 12);
    EXPECT_EQ(r.text(1, 1, 10), "11-07-2026");
    EXPECT_EQ(r.text(1, 32, 16), "ARRL Sweepstakes");
}

TEST(RadioFollow, OnAContestBandRowOneIsGreyAndTheCellsAreBlankedFirst) {
    RadioRun r;
    r.startOn(145'000'000, "FM", {{1, 3'525'000, "CW"}});
    // Off the contest bands at start: the question is as it always was.
    r.run("TEST 6", setupThenBand("80m<ret>") +
                        "1 a k1abc 11 ct<ret>y"
                        "<wait 100>");
    EXPECT_EQ(r.bandQuestion, "_    ");
    EXPECT_EQ(r.text(1, 12, 19), "3525.0 CW          ");
    EXPECT_EQ(r.colour(1, 12), 7);
}

TEST(RadioFollow, F5IsRefusedWhileTheRadioAnswersOnAContestBand) {
    RadioRun r;
    r.startOn(3'535'000, "CW", {{1, 145'000'000, "FM"}, {2, 21'025'000, "CW"}});
    // The offered 80M erased and 40m typed: the band is the radio's all the same.
    r.run("TEST 6", setupThenBand("<bs><bs><bs>40m<ret>") +
                        "<f5><wait 1500>1 a k1abc 11 ct<ret>y"
                        "<wait 100>"
                        "<f5>2 a w1aw 22 ema<ret>y"
                        "<wait 100>"
                        "3 a n2bb 33 wny<ret>y");
    ASSERT_EQ(r.commits.size(), 3u) << r.dump();
    EXPECT_TRUE(r.announced80);
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(std::count(r.s->speaker.tones.begin(), r.s->speaker.tones.end(), "<beep>"), 1);
    EXPECT_EQ(r.commits[0].log.substr(0, 4), "*3.5");
    // Off the contest bands F5 works as without a radio; the radio's next band wins again.
    EXPECT_TRUE(r.announced40);
    EXPECT_EQ(r.commits[1].log.substr(53, 4), "*7  ");
    EXPECT_TRUE(r.announced15);
    EXPECT_EQ(r.commits[2].log.substr(106, 4), "*21 ");
    // The contact on 40 m keeps no frequency: 145 MHz is not on its band.
    EXPECT_EQ(r.dir.read("TEST.FRQ"), "0001,3535000,CW\r\n0003,21025000,CW\r\n");
}

TEST(RadioFollow, AMoveDuringACommitTakesEffectAfterIt) {
    RadioRun r;
    r.tune = [&r](ScriptedRadio& radio) {
        radio.tuneAt(0, 14'025'000, "CW");
        // Y answered: the commit's first step boundary sees the move, before the record is made.
        radio.onRead = [&r, &radio] {
            if (r.commits.empty() &&
                r.s->screen().rowText(14).find("(Y/N)  Y") != std::string::npos)
                radio.tune(7'030'000, "CW");
        };
    };
    r.run("TEST 6", setupThenBand("<ret>") +
                        "1 a k1abc 11 ct<ret>y"
                        "2 a w1aw 22 ema<ret>y");
    ASSERT_EQ(r.commits.size(), 2u) << r.dump();
    EXPECT_EQ(r.commits[0].log.substr(0, 4), "*14 ");
    EXPECT_EQ(r.commits[1].log.substr(53, 4), "*7  ");
    EXPECT_TRUE(r.announced40);
    // The first contact keeps the frequency of the moment it was committed.
    EXPECT_EQ(r.dir.read("TEST.FRQ"), "0001,14025000,CW\r\n0002,7030000,CW\r\n");
}

TEST(RadioFollow, ARadioThatDoesNotAnswerIsSaidAndNothingElseChanges) {
    RadioRun r;
    r.tune = [](ScriptedRadio& radio) { radio.silentAt(0); };
    // With "no radio" shown, F5 changes the band.
    r.run("TEST 6", std::string(testing::kNewLogSetup) + "<f5>1 a k1abc 11 ct<ret>y");
    EXPECT_EQ(r.bandQuestion, "_    ");
    ASSERT_EQ(r.commits.size(), 1u);
    EXPECT_TRUE(r.announced40);
    EXPECT_EQ(r.commits[0].log.substr(0, 4), "*7  ");
    EXPECT_EQ(r.text(1, 12, 19), "no radio           ");
    EXPECT_EQ(r.colour(1, 12), 12);
    EXPECT_FALSE(r.dir.exists("TEST.FRQ"));
}

TEST(RadioFollow, AResumeCleansACutFrequencyFileBeforeAppending) {
    RadioRun r;
    r.startOn(7'025'000, "CW");
    r.run("TEST 6", setupThenBand("<ret>") + "1 a k1abc 11 ct<ret>y");
    ASSERT_EQ(r.commits.size(), 1u);
    // A write stopped part way, and a line for a contact the log never got.
    r.dir.write("TEST.FRQ", r.dir.read("TEST.FRQ") + "0009,7025000,CW\r\n0002,70");
    r.run("TEST 6",
          "x<ret>"
          "2 a w1aw 22 ema<ret>y");
    ASSERT_EQ(r.commits.size(), 1u) << r.dump();
    EXPECT_EQ(r.dir.read("TEST.FRQ"), "0001,7025000,CW\r\n0002,7025000,CW\r\n");
}

TEST(RadioFollow, ADeletedContactTakesItsFrequencyWithIt) {
    RadioRun r;
    r.startOn(7'025'000, "CW");
    bool deleted = false;
    r.watch = [&](const ScreenModel& screen) {
        deleted |= screen.text(15, 2, 28) == "Delete contact 0002? (Y/N) _";
    };
    r.run("TEST 6", setupThenBand("<ret>") +
                        "1 a k1abc 11 ct<ret>y"
                        "2 a w1aw 22 ema<ret>y"
                        "<up><del>y");
    ASSERT_TRUE(deleted) << r.dump();
    EXPECT_EQ(r.dir.read("TEST.FRQ"), "0001,7025000,CW\r\n");
}

TEST(RadioFollow, WithoutARadioRowOneStaysEmpty) {
    ContestRun r;
    r.run("TEST 6", std::string(testing::kNewLogSetup) + "1 a k1abc 11 ct<ret>y");
    EXPECT_EQ(r.text(1, 11, 21), std::string(21, ' '));
    EXPECT_FALSE(r.dir.exists("TEST.FRQ"));
}

}  // namespace
}  // namespace logvane
