#include <gtest/gtest.h>

#include "run_fixture.h"

namespace logvane {
namespace {

using testing::ContestRun;
using testing::kNewLogSetup;
using testing::logLine;

TEST(ContestRun, NewLogFromSetUpToSummary) {
    ContestRun r;
    bool sawDupe = false, sawNeeded = false, sawFieldPrompt = false, sawSectionPrompt = false;
    std::string keys = kNewLogSetup;
    // 1: precedence missing, asked for on row 15.
    keys +=
        "123 k1abc 72 ct<ret>y"
        "a<ret>";
    // F7 at the confirmation: the next key is swallowed and the entry starts again.
    keys += "w1aw 1 a 01 ee<ret><f7>z";
    // 2: a section that is not in the table, asked for at the commit.
    keys +=
        "5 b w1aw 01 xx<ret>y"
        "ema<ret>";
    // A No at the confirmation, then F7 during a field step.
    keys +=
        "n0ax 3 q 99 nh<ret>n"
        "9 q n0ax nh<ret>y<f7>";
    // 3: complete at once.
    keys += "9 q n0ax 99 nh<ret>y";
    // F1 on a logged call alone, then 4: the duplicate on the same call.
    keys += "k1abc<f1><wait 600> 7 b 12 ct<ret>y";
    // F1 on a new call, then Esc leaves the line empty.
    keys += "w9xyz<f1><wait 600><esc>";
    keys +=
        "<f10>y<ret>"
        "q";

    std::vector<std::string> sendLines;
    r.watch = [&](const ScreenModel& screen) {
        sawDupe |= screen.text(13, 32, 4) == "DUPE";
        sawNeeded |= screen.text(13, 31, 6) == "NEEDED";
        sawFieldPrompt |=
            screen.text(15, 2, 59) == "Invalid Data! Please enter precedent (must be A, B, or Q): ";
        sawSectionPrompt |= screen.text(15, 2, 41) == "Invalid Data! Please enter ARRL Section: ";
        std::string send = screen.text(14, 2, 25);
        if (send.substr(0, 8) == "Send: # " && (sendLines.empty() || sendLines.back() != send))
            sendLines.push_back(send);
    };
    r.run("test 6", keys);
    ASSERT_TRUE(r.ended) << r.dump();
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(sawDupe);
    EXPECT_TRUE(sawNeeded);
    EXPECT_TRUE(sawFieldPrompt);
    EXPECT_TRUE(sawSectionPrompt);
    EXPECT_EQ(sendLines,
              (std::vector<std::string>{"Send: # 0001 B K9OP 55 IL", "Send: # 0002 B K9OP 55 IL",
                                        "Send: # 0003 B K9OP 55 IL", "Send: # 0004 B K9OP 55 IL",
                                        "Send: # 0005 B K9OP 55 IL"}));

    const std::string l1 = logLine("*3.5", "+0330", "0330", "0123", "A", "K1ABC", "72", "CT");
    const std::string l2 = logLine("", "", "0330", "0005", "B", "W1AW", "01", "EMA");
    const std::string l3 = logLine("", "", "0330", "0009", "Q", "N0AX", "99", "NH");
    const std::string l4 = logLine("", "", "0330", "0007", "B", "K1ABC", "12", "CT");
    ASSERT_EQ(r.commits.size(), 4u);
    EXPECT_EQ(r.commits[0].log, l1);
    EXPECT_EQ(r.commits[0].state, "2,1,1,2,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    EXPECT_EQ(r.commits[1].log, l1 + l2);
    EXPECT_EQ(r.commits[1].state, "3,2,2,8,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    EXPECT_EQ(r.commits[2].log, l1 + l2 + l3);
    EXPECT_EQ(r.commits[2].state, "4,3,3,18,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    EXPECT_EQ(r.commits[3].log, l1 + l2 + l3 + l4);
    EXPECT_EQ(r.commits[3].state, "5,3,3,18,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");

    const std::string l4off = logLine("", "-0330", "0330", "0007", "B", "K1ABC", "12", "CT");
    EXPECT_EQ(r.dir.read("TEST"), l1 + l2 + l3 + l4off);
    EXPECT_EQ(r.dir.read("TEST.DAT"), "5,3,3,18,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");

    EXPECT_EQ(r.text(1, 10, 60), "ARRL Sweepstakes Session Summary at 03:30 UTC  on 11-08-2026");
    auto row = [](const char* label, const char* value) {
        return std::string(8, ' ') + fixedWidth(label, 30) + std::string(10, ' ') + value;
    };
    EXPECT_EQ(r.text(5, 10, 55), row("Last Serial # Used: ", "      4"));
    EXPECT_EQ(r.text(7, 10, 55), row("Total Multipliers So Far: ", "      3"));
    EXPECT_EQ(r.text(9, 10, 55), row("Current Raw Score (QSO points)", "      6"));
    EXPECT_EQ(r.text(11, 10, 55), row("Current Score:", "     18"));
    EXPECT_EQ(r.text(15, 18, 19), "Data saved in file:");
    EXPECT_EQ(r.text(15, 61, 4), "TEST");
    EXPECT_EQ(r.text(20, 2, 35), "Press any key to return to DOS... \xDB");
}

// Digits before the precedence are the number: a miscopied check is asked for, and the number
// stays what the line said.
TEST(ContestRun, AMiscopiedCheckIsAskedForAndTheNumberKeepsItsPlace) {
    ContestRun r;
    int asked = 0;
    bool wasAsking = false;
    r.watch = [&](const ScreenModel& screen) {
        const bool asking =
            screen.text(15, 2, 47) == "Invalid Data! Please enter CK (2 digits only): ";
        if (asking && !wasAsking) ++asked;
        wasAsking = asking;
    };
    std::string keys = kNewLogSetup;
    keys += "19 a n8aaa 123 oh<ret>y22<ret>";
    keys += "19 a n8ddd 1 oh<ret>y33<ret>";
    r.run("TEST 6", keys);
    ASSERT_EQ(r.commits.size(), 2u) << r.dump();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(r.commits[1].log, logLine("*3.5", "+0330", "0330", "0019", "A", "N8AAA", "22", "OH") +
                                    logLine("", "", "0330", "0019", "A", "N8DDD", "33", "OH"));
}

// A duplicate's section is asked for and looked up like any contact's, and still counts nothing:
// no "Invali" in the log, no section marked, and today's retired-section hint for it too.
TEST(ContestRun, ADuplicatesSectionIsAskedForAndLookedUp) {
    struct Case {
        const char* rules;
        const char* dupe;  // the duplicate's line and the answers that follow it
        const char* prompt;
        const char* section;
    } cases[] = {
        {"1990", "2 b k1abc 55<ret>yema<ret>", "Invalid Data! Please enter ARRL Section: ", "EMA"},
        {"1990", "2 b k1abc 55 xx<ret>yema<ret>",
         "Invalid Data! Please enter ARRL Section: ", "EMA"},
        {"current", "2 b k1abc 55 pq<ret>yqc<ret>",
         "PQ is now QC. Please enter ARRL Section: ", "QC"},
    };
    for (const Case& c : cases) {
        ContestRun r;
        r.options.rules = &contestRules(c.rules, c.rules);
        bool asked = false;
        r.watch = [&](const ScreenModel& screen) {
            asked |= screen.text(15, 2, static_cast<int>(std::string(c.prompt).size())) == c.prompt;
        };
        std::string keys = kNewLogSetup;
        keys += "1 a k1abc 72 ct<ret>y";
        keys += c.dupe;
        r.run("TEST 6", keys);
        ASSERT_EQ(r.commits.size(), 2u) << c.dupe << r.dump();
        EXPECT_TRUE(asked) << c.dupe;
        EXPECT_EQ(r.commits[1].log.substr(r.commits[0].log.size()),
                  logLine("", "", "0330", "0002", "B", "K1ABC", "55", c.section))
            << c.dupe;
        // Counted as a duplicate: one contact, one multiplier, the section not marked worked.
        EXPECT_EQ(r.commits[1].state, "3,1,1,2,\"K9OP\",\"B\",\"55\",\"IL\"\r\n") << c.dupe;
    }
}

}  // namespace
}  // namespace logvane
