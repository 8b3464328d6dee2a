// The live score part on the scripted console with a scripted poster, and the whole program
// with one: what is posted and when, the cell, and a failure said once.
#include "session/score_poster_part.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "run_fixture.h"
#include "storage/network_file.h"
#include "support/scripted_network.h"
#include "support/scripted_radio.h"
#include "support/scripted_score_poster.h"
#include "support/test_platform.h"

namespace logvane {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedConsole;
using testing::ScriptedScorePoster;

QsoRecord contact(const std::string& band, const std::string& call, const std::string& section) {
    QsoRecord r;
    r.setBandMark(band);
    r.setUtcTime("0330");
    r.setRcvdNumber("1");
    r.setPrecedence("A");
    r.setCallsign(call);
    r.setCheck("55");
    r.setSection(section);
    return r;
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A station K9OP A 55 IL with three contacts, one of them a dupe, on the clock's 21:30 local
// time, six hours behind UTC.
struct PartFixture {
    ScriptedConsole s;
    ScriptedScorePoster poster;
    QsoLog log;
    ContestState state;
    ScorePostOptions options;

    PartFixture() {
        log.append(contact("*3.5", "K1ABC", "CT"));
        log.append(contact("", "K1ABC", "CT"));
        log.append(contact("*7", "W1AW", "EMA"));
        state.ownCall = "K9OP";
        state.ownPrecedence = "A";
        state.ownSection = "IL";
        state.validQsoCount = 2;
        state.multiplierCount = 2;
        state.score = 8;
        options.poster = &poster;
        options.club = "Frankford Radio Club";
        // The message row is free while the timer runs, as on the main screen.
        s.console.onTimer(std::chrono::minutes(1), [] {});
        s.console.enableTimer();
    }
    std::unique_ptr<ScorePosterPart> part() {
        return std::make_unique<ScorePosterPart>(s.console, options, log, state, 600, "2.0.0");
    }
    int failureTones() const {
        return static_cast<int>(
            std::count(s.speaker.tones.begin(), s.speaker.tones.end(), "L64DB"));
    }
};

TEST(ScorePosterPart, PostsTheScoreAtTheStartEveryTwoMinutesAndAtTheQuit) {
    PartFixture f;
    auto part = f.part();
    part->start(1, 12, 16);
    ASSERT_EQ(f.poster.documents.size(), 1u);
    const std::string& d = f.poster.documents[0];
    for (const char* field : {
             "<contest>ARRL-SS-CW</contest>",
             "<call>K9OP</call>",
             "<ops>K9OP</ops>",
             "<class ops=\"SINGLE-OP\" mode=\"CW\" power=\"LOW\" bands=\"ALL\" "
             "transmitter=\"ONE\" assisted=\"NON-ASSISTED\"/>",
             "<club>Frankford Radio Club</club>",
             "<soft>Logvane</soft>",
             "<version>2.0.0</version>",
             "<arrlsection>IL</arrlsection>",
             // The dupe counts on no band.
             "<qso band=\"80\" mode=\"CW\">1</qso>",
             "<qso band=\"40\" mode=\"CW\">1</qso>",
             "<qso band=\"20\" mode=\"CW\">0</qso>",
             "<qso band=\"total\" mode=\"ALL\">2</qso>",
             "<mult band=\"total\" mode=\"ALL\" type=\"sec\">2</mult>",
             "<score>8</score>",
             "<timestamp>2026-11-08 03:30:00</timestamp>",
         })
        EXPECT_TRUE(has(d, field)) << field << " not in\n" << d;

    // Each minute of the clock asks; only every second one posts.
    f.s.clock.advance(60'000);
    part->minute();
    EXPECT_EQ(f.poster.documents.size(), 1u);
    f.s.clock.advance(60'000);
    f.state.score = 18;
    part->minute();
    ASSERT_EQ(f.poster.documents.size(), 2u);
    EXPECT_TRUE(has(f.poster.documents[1], "<score>18</score>"));
    EXPECT_TRUE(has(f.poster.documents[1], "<timestamp>2026-11-08 03:32:00</timestamp>"));
    f.s.clock.advance(60'000);
    part->minute();
    EXPECT_EQ(f.poster.documents.size(), 2u);

    // The quit posts at once, and waits no longer than a post may take.
    part->quit();
    EXPECT_EQ(f.poster.documents.size(), 3u);
    EXPECT_EQ(f.poster.finishWaits, std::vector<std::int64_t>{kScorePostTimeoutMs});
    f.s.clock.advance(120'000);
    part->minute();
    f.poster.answer(ScorePostOutcome::noAnswer);
    f.s.console.stepBoundary();
    EXPECT_EQ(f.poster.documents.size(), 3u);
    EXPECT_EQ(f.s.text(1, 12, 16), std::string(16, ' '));  // nothing drawn after the quit
}

// The cell follows every result; a failure is said on the message row once, and again only
// after a good post in between.
TEST(ScorePosterPart, TheCellShowsTheLastResultAndAFailureIsSaidOnce) {
    PartFixture f;
    auto part = f.part();
    part->start(4, 58, 16);
    f.s.console.stepBoundary();
    EXPECT_EQ(f.s.text(4, 58, 16), std::string(16, ' '));  // nothing known yet

    f.s.clock.advance(12'000);  // the answer comes at 03:30:12 UTC
    f.poster.answer(ScorePostOutcome::sent);
    f.s.console.stepBoundary();
    EXPECT_EQ(f.s.text(4, 58, 16), "score sent 0330 ");
    EXPECT_EQ(f.s.colour(4, 58), 10);

    struct Step {
        ScorePostOutcome outcome;
        long status;
        const char* cell;
        const char* said;  // on row 13; nullptr: nothing new said
    };
    const Step steps[] = {
        {ScorePostOutcome::noAnswer, 0, "score: no answer",
         "Score not posted: the scoreboard did not answer within 10 s"},
        {ScorePostOutcome::noAnswer, 0, "score: no answer", nullptr},
        {ScorePostOutcome::refused, 0, "score: refused  ", nullptr},
        {ScorePostOutcome::sent, 0, "score sent 0338 ", nullptr},
        {ScorePostOutcome::rejected, 401, "score: HTTP 401 ",
         "Score not posted: the scoreboard answered HTTP 401 (user and password?)"},
    };
    int said = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.cell);
        f.s.clock.advance(120'000);
        part->minute();
        f.poster.answer(step.outcome, step.status);
        f.s.console.stepBoundary();
        EXPECT_EQ(f.s.text(4, 58, 16), step.cell);
        EXPECT_EQ(f.s.colour(4, 58), step.outcome == ScorePostOutcome::sent ? 10 : 12);
        if (step.said) {
            ++said;
            EXPECT_TRUE(has(f.s.screen().rowText(13), step.said)) << f.s.screen().rowText(13);
        }
        EXPECT_EQ(f.failureTones(), said);
        // A good post takes the failure it ends off the message row.
        if (step.outcome == ScorePostOutcome::sent) {
            EXPECT_EQ(f.s.screen().rowText(13), std::string(80, ' '));
        }
    }
    EXPECT_EQ(f.poster.documents.size(), 6u);
}

// While the quit question has the message row (the timer is off then), a failure waits.
TEST(ScorePosterPart, AFailureWaitsWhileTheQuitQuestionHasTheMessageRow) {
    PartFixture f;
    auto part = f.part();
    part->start(1, 12, 16);
    f.s.console.disableTimer();
    f.poster.answer(ScorePostOutcome::refused);
    f.s.console.stepBoundary();
    EXPECT_EQ(f.s.text(1, 12, 16), "score: refused  ");
    EXPECT_EQ(f.s.screen().rowText(13), std::string(80, ' '));
    f.s.console.enableTimer();
    f.s.console.stepBoundary();
    EXPECT_TRUE(has(f.s.screen().rowText(13), "the scoreboard cannot be reached"));
}

// The class is the Cabrillo header's, from the own precedence and [station]; one that does not
// fit the precedence is said and nothing is posted.
TEST(ScorePosterPart, TheClassFollowsTheOwnPrecedence) {
    struct Case {
        const char* precedence;
        std::optional<std::string> power;
        std::vector<std::string> operators;
        const char* mode;
        std::vector<std::string> expected;  // empty: refused
    };
    const Case cases[] = {
        {"Q", {}, {}, "CW", {"power=\"QRP\"", "<contest>ARRL-SS-CW</contest>"}},
        {"B",
         {},
         {},
         "SSB",
         {"mode=\"SSB\" power=\"HIGH\"", "<contest>ARRL-SS-SSB</contest>",
          "<qso band=\"80\" mode=\"PH\">1</qso>"}},
        {"U", "LOW", {}, "CW", {"power=\"LOW\"", "assisted=\"ASSISTED\""}},
        {"M",
         "HIGH",
         {"K9OP", "N2BB"},
         "CW",
         {"<class ops=\"MULTI-OP\"", "<ops>K9OP N2BB</ops>", "<call>K9OP</call>"}},
        {"U", {}, {}, "CW", {}},      // U needs a power
        {"Q", "HIGH", {}, "CW", {}},  // Q is QRP
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.precedence);
        PartFixture f;
        f.state.ownPrecedence = c.precedence;
        f.options.mode = c.mode;
        f.options.category.power = c.power;
        f.options.category.operatorCalls = c.operators;
        auto part = f.part();
        part->start(1, 12, 16);
        if (c.expected.empty()) {
            EXPECT_TRUE(f.poster.documents.empty());
            EXPECT_EQ(f.s.text(1, 12, 16), "score: not sent ");
            EXPECT_TRUE(has(f.s.screen().rowText(13), "does not fit the own precedence"));
            f.s.clock.advance(120'000);
            part->minute();
            part->quit();
            EXPECT_TRUE(f.poster.documents.empty());
            EXPECT_TRUE(f.poster.finishWaits.empty());
            continue;
        }
        ASSERT_EQ(f.poster.documents.size(), 1u);
        for (const std::string& field : c.expected)
            EXPECT_TRUE(has(f.poster.documents[0], field)) << field << "\n"
                                                           << f.poster.documents[0];
    }
}

// A node of a station posts the station's counts, not its own, and a school club's station on
// several computers is multi-operator, as the station's Cabrillo header has it.
TEST(ScorePosterPart, ANodeOfAStationPostsTheStationsScore) {
    struct Case {
        const char* precedence;
        std::optional<std::string> operator_;
        const char* ops;
    };
    const Case cases[] = {
        {"A", {}, "SINGLE-OP"}, {"S", {}, "MULTI-OP"}, {"S", "CHECKLOG", "CHECKLOG"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.precedence) + c.ops);
        PartFixture f;
        f.state.ownPrecedence = c.precedence;
        f.options.category.power = "LOW";
        f.options.category.operator_ = c.operator_;
        SectionTable table;
        table.load();
        StationTally tally("RUN", table);
        tally.startWith(f.log);
        tally.put("MULT", 1, contact("*14", "N2BB", "WNY"));
        tally.put("MULT", 2, contact("", "W1AW", "EMA"));  // the station has it: no count
        auto part = f.part();
        part->useStation(tally);
        part->start(1, 12, 16);
        ASSERT_EQ(f.poster.documents.size(), 1u);
        for (const std::string& field : {
                 std::string("<class ops=\"") + c.ops + "\"",
                 std::string("<qso band=\"80\" mode=\"CW\">1</qso>"),
                 std::string("<qso band=\"40\" mode=\"CW\">1</qso>"),
                 std::string("<qso band=\"20\" mode=\"CW\">1</qso>"),
                 std::string("<qso band=\"total\" mode=\"ALL\">3</qso>"),
                 std::string("<mult band=\"total\" mode=\"ALL\" type=\"sec\">3</mult>"),
                 std::string("<score>18</score>"),
             })
            EXPECT_TRUE(has(f.poster.documents[0], field)) << field << "\n"
                                                           << f.poster.documents[0];
        // What reaches the station later is in the next post.
        tally.put("S2", 1, contact("", "K5ZD", "STX"));
        f.s.clock.advance(120'000);
        part->minute();
        ASSERT_EQ(f.poster.documents.size(), 2u);
        EXPECT_TRUE(has(f.poster.documents[1], "<score>32</score>"));
    }
}

TEST(ScorePosterPart, TheNarrowCellKeepsToItsTwelveCells) {
    const ScorePostResult sent{1, ScorePostOutcome::sent, 200, ""};
    const ScorePostResult late{1, ScorePostOutcome::noAnswer, 0, ""};
    EXPECT_EQ(ScorePosterPart::cellText(sent, "0312", 12), "score 0312  ");
    EXPECT_EQ(ScorePosterPart::cellText(late, "0312", 12), "score failed");
    EXPECT_EQ(ScorePosterPart::cellText(sent, "0312", 16), "score sent 0312 ");
}

// The whole program: the cell on row 1 when it is free, else above the status panel, beside
// the network's cell when both are there; the quit posts the final score.
struct ScoreRun : testing::ContestRun {
    ScriptedScorePoster poster;
    std::unique_ptr<testing::ScriptedRadio> radio;
    testing::ScriptedNetwork link;
    bool withRadio = false;

    ScoreRun() {
        options.scorePost.poster = &poster;
        prepare = [this](testing::ScriptedConsole& console) {
            if (!withRadio) return;
            radio = std::make_unique<testing::ScriptedRadio>(console.clock);
            radio->tuneAt(0, 3'535'000, "CW");
            options.radio = radio.get();
        };
    }
};

struct Forwarding : NetworkLink {
    explicit Forwarding(testing::ScriptedNetwork& to) : target(to) {}
    void start(std::uint64_t sequence) override { target.start(sequence); }
    void publish(OutgoingRecord record) override { target.publish(std::move(record)); }
    NetworkNews take() override { return target.take(); }
    testing::ScriptedNetwork& target;
};

TEST(ScorePosterPart, TheProgramPlacesTheCellWhereTheScreenLeavesRoom) {
    struct Case {
        bool radio, network;
        int row, column;
        const char* cell;
    };
    const Case cases[] = {
        {false, false, 1, 12, "score sent 0330 "},
        {true, false, 4, 58, "score sent 0330 "},
        {false, true, 4, 58, "score sent 0330 "},
        {true, true, 4, 69, "score 0330  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.radio) + std::to_string(c.network));
        ScoreRun r;
        r.withRadio = c.radio;
        if (c.network) {
            r.options.networkNode = "RUN";
            r.options.makeNetwork = [&r](const std::string&) {
                return std::unique_ptr<NetworkLink>(std::make_unique<Forwarding>(r.link));
            };
        }
        // The scoreboard answers the start's post while the first contact is typed.
        r.prepare = [&r, prepare = r.prepare](testing::ScriptedConsole& console) {
            prepare(console);
            console.terminal.onPresent = [&r](const ScreenModel&) {
                if (r.poster.documents.size() == 1 && r.poster.latest().posted == 0)
                    r.poster.answer(ScorePostOutcome::sent);
            };
        };
        const std::string setup =
            c.radio ? "xk9op<ret>a<ret>55<ret>il<ret><ret>" : std::string(testing::kNewLogSetup);
        r.run("TEST 6", setup + "1 a k1abc 11 ct<ret>y<wait 100><wait 100>");
        ASSERT_EQ(r.commits.size(), 1u) << r.dump();
        const int width = static_cast<int>(std::string(c.cell).size());
        EXPECT_EQ(r.text(c.row, c.column, width), c.cell) << r.dump();
        if (c.network) {
            const int netRow = c.radio ? 4 : 1, netColumn = c.radio ? 58 : 12;
            EXPECT_EQ(r.text(netRow, netColumn, 4), "NET ") << r.dump();
        }
        if (c.radio) {
            EXPECT_EQ(r.text(1, 12, 6), "3535.0") << r.dump();
        }
    }
}

TEST(ScorePosterPart, TheQuitPostsTheFinalScoreAfterTheLogIsSaved) {
    ScoreRun r;
    r.run("TEST 6", std::string(testing::kNewLogSetup) +
                        "1 a k1abc 11 ct<ret>y<wait 100>"
                        "2 b w1aw 22 ema<ret>y<wait 100>"
                        "<f10>y<ret>x");
    ASSERT_TRUE(r.ended) << r.dump();
    ASSERT_EQ(r.poster.documents.size(), 2u);
    EXPECT_TRUE(has(r.poster.documents[0], "<score>0</score>"));
    EXPECT_TRUE(has(r.poster.documents[1], "<score>8</score>"));
    EXPECT_TRUE(has(r.poster.documents[1], "power=\"HIGH\""));  // K9OP is B
    EXPECT_EQ(r.poster.finishWaits, std::vector<std::int64_t>{kScorePostTimeoutMs});
    EXPECT_TRUE(has(r.dir.read("TEST"), "W1AW"));
}

// The whole program as one node of a station: the posts count what the other nodes logged.
TEST(ScorePosterPart, TheProgramOfANodePostsTheStationsScore) {
    ScoreRun r;
    r.options.networkNode = "RUN";
    r.options.makeNetwork = [&r](const std::string&) {
        return std::unique_ptr<NetworkLink>(std::make_unique<Forwarding>(r.link));
    };
    QsoRecord theirs = contact("*7", "W1AW", "EMA");
    r.link.deliver(networkPayload("TEST", "MULT", 1, theirs), "MULT-1");
    theirs = contact("", "N2BB", "WNY");
    r.link.deliver(networkPayload("TEST", "MULT", 2, theirs), "MULT-2");
    r.run("TEST 6", std::string(testing::kNewLogSetup) +
                        "1 a k1abc 11 ct<ret>y<wait 100>"
                        "2 a w1aw 22 ema<ret>y<wait 100>"  // a station dupe
                        "<f10>y<ret>x");
    ASSERT_TRUE(r.ended) << r.dump();
    ASSERT_GE(r.poster.documents.size(), 2u);
    const std::string& last = r.poster.documents.back();
    for (const char* field : {
             "<qso band=\"80\" mode=\"CW\">1</qso>",
             "<qso band=\"40\" mode=\"CW\">2</qso>",
             "<qso band=\"total\" mode=\"ALL\">3</qso>",
             "<mult band=\"total\" mode=\"ALL\" type=\"sec\">3</mult>",
             "<score>18</score>",
         })
        EXPECT_TRUE(has(last, field)) << field << "\n" << last;
}

}  // namespace
}  // namespace logvane
