#include <gtest/gtest.h>

#include "run_fixture.h"

namespace logvane {
namespace {

using testing::ContestRun;
using testing::logLine;

// Today's contest: the six precedences at set-up and in the exchange, joined or apart, the 85
// sections, and a retired abbreviation that names its successors.
TEST(CurrentRules, ContestWithTodaysPrecedencesAndSections) {
    ContestRun r;
    r.options.rules = &kRulesCurrent;
    std::string keys = "x";
    // Own precedence: "X" is refused with a tone and asked again on the same row.
    keys +=
        "k9op<ret>x<ret>u<ret>55<ret>il<ret>"
        "80m<ret>";
    keys += "1 u w9aaa 60 nny<ret>y";
    keys += "2m k9mm 70mn<ret>y";
    keys += "3 s ve2sc 80qc<ret>y";
    keys += "4a ve3aa 81 one<ret>y";
    keys += "5 b ve3bb 82 gh<ret>y";
    keys +=
        "6 q ve1cc 83 mar<ret>y"
        "nb<ret>";
    keys += "w0xx 7U84TER<ret>y";
    keys +=
        "8 w0yy 11 co<ret>y"
        "x<ret>m<ret>";
    // A correction of the last contact reads its line by the same rules; QC was worked
    // already, so CO goes and with it one multiplier.
    keys +=
        "<up><ret><bs><bs>pq<ret>"
        "qc<ret>y";
    keys +=
        "<f10>y<ret>"
        "q";

    bool sawOwnRefusal = false, sawHint = false, sawPrompt = false, sawPqHint = false;
    r.watch = [&](const ScreenModel& screen) {
        sawOwnRefusal |= screen.text(19, 1, 26) == "What is your Precedent: X_";
        sawHint |= screen.text(15, 2, 48) == "MAR is now NB or NS. Please enter ARRL Section: ";
        sawPqHint |= screen.text(15, 2, 41) == "PQ is now QC. Please enter ARRL Section: ";
        sawPrompt |= screen.text(15, 2, 60) ==
                     "Invalid Data! Please enter precedence (Q, A, B, U, M or S): ";
    };
    r.run("test 6", keys);
    ASSERT_TRUE(r.ended) << r.dump();
    EXPECT_TRUE(sawOwnRefusal);
    EXPECT_TRUE(sawHint);
    EXPECT_TRUE(sawPrompt);
    EXPECT_TRUE(sawPqHint);
    EXPECT_EQ(std::count(r.s->speaker.tones.begin(), r.s->speaker.tones.end(), "L64FD"), 1);

    const std::string expected =
        logLine("*3.5", "+0330", "0330", "0001", "U", "W9AAA", "60", "NNY") +
        logLine("", "", "0330", "0002", "M", "K9MM", "70", "MN") +
        logLine("", "", "0330", "0003", "S", "VE2SC", "80", "QC") +
        logLine("", "", "0330", "0004", "A", "VE3AA", "81", "ONE") +
        logLine("", "", "0330", "0005", "B", "VE3BB", "82", "GH") +
        logLine("", "", "0330", "0006", "Q", "VE1CC", "83", "NB") +
        logLine("", "", "0330", "0007", "U", "W0XX", "84", "TER") +
        logLine("", "-0330", "0330", "0008", "M", "W0YY", "11", "QC");
    EXPECT_EQ(r.dir.read("TEST"), expected);
    EXPECT_EQ(r.dir.read("TEST.DAT"), "9,7,8,112,\"K9OP\",\"U\",\"55\",\"IL\"\r\n");
}

// Under the 1990 rules the set-up takes any letter, as it always did, and U is no precedence.
TEST(CurrentRules, The1990RulesKeepTheOldBehaviour) {
    ContestRun r;
    std::string keys =
        "x"
        "k9op<ret>x<ret>55<ret>il<ret>"
        "80m<ret>";
    keys +=
        "1 u w9aaa 60 il<ret>y"
        "b<ret>";
    keys +=
        "<f10>y<ret>"
        "q";
    r.run("test 6", keys);
    ASSERT_TRUE(r.ended) << r.dump();
    EXPECT_EQ(r.dir.read("TEST"),
              logLine("*3.5", "-0330", "0330", "0001", "B", "W9AAA", "60", "IL"));
    EXPECT_EQ(r.dir.read("TEST.DAT"), "2,1,1,2,\"K9OP\",\"X\",\"55\",\"IL\"\r\n");
}

}  // namespace
}  // namespace logvane

namespace logvane {
namespace {

// Today's calls on the line are taken at once under the current rules; the 1990 test asks for
// them again.
TEST(CurrentRules, TodaysCallShapesNeedNoSecondTyping) {
    for (const bool current : {true, false}) {
        testing::ContestRun r;
        if (current) r.options.rules = &contestRules("current", "1990");
        bool asked = false;
        r.watch = [&](const ScreenModel& screen) {
            asked |= screen.text(15, 2, 37) == "Invalid Data! Please enter callsign: ";
        };
        std::string keys = testing::kNewLogSetup;
        keys += "1 a k2n 72 ct<ret>y";
        if (!current) keys += "k2n<ret>";
        keys += "w1phd/m 2 b 73 nh<ret>y";
        if (!current) keys += "w1phd/m<ret>";
        r.run("TEST 6", keys);
        ASSERT_EQ(r.commits.size(), 2u) << r.dump();
        EXPECT_EQ(asked, !current);
        EXPECT_EQ(r.commits[0].log.substr(29, 10), "K2N       ");
        EXPECT_EQ(r.commits[1].log.substr(r.commits[0].log.size() + 29, 10), "W1PHD/M   ");
    }
}

}  // namespace
}  // namespace logvane
