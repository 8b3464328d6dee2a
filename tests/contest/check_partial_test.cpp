/*
 * Checks the search for calls that hold a typed fragment, from reading the list to splitting the
 * answer between log and list. CheckPartial::fromText builds a sorted list without duplicates,
 * containing() answers from it, and checkPartialFragment picks the fragment off the entry line.
 * findPartialMatches then puts the log's calls first and leaves them out of the list's part.
 */
#include "contest/check_partial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace logvane {
namespace {

using Views = std::vector<std::string_view>;
using Texts = std::vector<std::string>;

TEST(CheckPartialList, ReadsAMasterFile) {
    // The last line has no newline and still counts: W1AW, K1ABC, N0AX and VE3/K1ABC make the
    // four.
    const CheckPartial list = CheckPartial::fromText(
        "# Release 2023\n#\nW1AW\r\n  k1abc  \n\n   \nN0AX\nW1AW\n#K9OP\nVE3/K1ABC");
    EXPECT_EQ(list.size(), 4u);
    // Comments and blank lines gone, case raised, the duplicate kept once, sorted.
    EXPECT_EQ(list.containing("K1A", 10), (Views{"K1ABC", "VE3/K1ABC"}));
    EXPECT_EQ(list.containing("1AW", 10), (Views{"W1AW"}));
    EXPECT_TRUE(list.containing("K9O", 10).empty());
    EXPECT_TRUE(CheckPartial::fromText("").containing("W1A", 10).empty());
    EXPECT_EQ(CheckPartial::fromText("# only\n").size(), 0u);
}

TEST(CheckPartialList, FindsTheFragmentAnywhereInACall) {
    const CheckPartial list =
        CheckPartial::fromText("AA1AAA\nK1ABC\nK1ABC/3\nKA1ABC\nN1ABX\nW1AAAA\nW9ABC\n");
    EXPECT_EQ(list.containing("1AB", 10), (Views{"K1ABC", "K1ABC/3", "KA1ABC", "N1ABX"}));
    EXPECT_EQ(list.containing("ABC", 10), (Views{"K1ABC", "K1ABC/3", "KA1ABC", "W9ABC"}));
    EXPECT_EQ(list.containing("C/3", 10), (Views{"K1ABC/3"}));
    EXPECT_EQ(list.containing("k1abc", 10), (Views{"K1ABC", "K1ABC/3"}));
    // A piece held twice by one call lists the call once.
    EXPECT_EQ(list.containing("AAA", 10), (Views{"AA1AAA", "W1AAAA"}));
    // The limit cuts the sorted matches: KA1ABC holds 1ABC too, but comes third.
    EXPECT_EQ(list.containing("1ABC", 2), (Views{"K1ABC", "K1ABC/3"}));
    EXPECT_TRUE(list.containing("AB", 10).empty());
    // Four calls hold 1AB, the start of this fragment, but none holds all of it, so a hit on three
    // characters is not enough.
    EXPECT_TRUE(list.containing("1ABD", 10).empty());
    EXPECT_TRUE(list.containing("K1ABC/3X", 10).empty());
}

// The index must find exactly what a scan of every call finds, for fragments that hit and miss.
TEST(CheckPartialList, AgreesWithAScanOfEveryCall) {
    // A fixed seed gives the same calls on every run, so a failure can be repeated. Plain % keeps
    // that true across standard libraries, whose distributions may differ.
    std::mt19937 random(7);
    const std::string symbols = "ABKNW0123456789/";
    Texts calls;
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        std::string call;
        const int length = 3 + static_cast<int>(random() % 6);
        for (int k = 0; k < length; ++k) call += symbols[random() % symbols.size()];
        calls.push_back(call);
        text += call + "\n";
    }
    // Brings the calls into the list's own form, sorted and without duplicates, so that size and
    // order can be compared directly.
    std::sort(calls.begin(), calls.end());
    calls.erase(std::unique(calls.begin(), calls.end()), calls.end());
    const CheckPartial list = CheckPartial::fromText(text);
    ASSERT_EQ(list.size(), calls.size());
    for (int i = 0; i < 300; ++i) {
        std::string fragment;
        const int length = 3 + static_cast<int>(random() % 3);
        for (int k = 0; k < length; ++k) fragment += symbols[random() % symbols.size()];
        Views expected;
        for (const std::string& call : calls)
            if (call.find(fragment) != std::string::npos) expected.push_back(call);
        // A limit as large as the list cuts nothing, so both answers must agree in full.
        EXPECT_EQ(list.containing(fragment, calls.size()), expected) << fragment;
    }
}

TEST(CheckPartialFragment, IsTheLastTokenOfThreeOrMore) {
    // Only the end of the line counts. A blank after the last token ends it, and a last token that
    // is too short gives nothing: "K1ABC 12" does not fall back to K1ABC.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"K1", ""},
        {"K1A", "K1A"},
        {"123 A K1AB", "K1AB"},
        {"123 A K1AB ", ""},
        {"K1ABC 12", ""},
        {"K1ABC\tW9X", "W9X"},
        {"K1ABC 123", "123"},
    };
    for (const auto& [line, fragment] : cases)
        EXPECT_EQ(checkPartialFragment(line), fragment) << '"' << line << '"';
}

QsoLog logOf(const Texts& calls) {
    QsoLog log;
    for (const std::string& call : calls) {
        QsoRecord record;
        record.setCallsign(call);
        log.append(record);
    }
    return log;
}

TEST(PartialMatches, LoggedCallsFirstThenTheRestOfTheList) {
    const CheckPartial list = CheckPartial::fromText("K1ABC\nK1ABD\nK1ABE\nW1ABC\n");
    // K1ABE is worked twice: shown once. W9ABC is not in the list but in the log.
    const QsoLog log = logOf({"K1ABE", "W9ABC", "K1ABE", "N0AX"});
    PartialMatches m = findPartialMatches("ABC", log, &list, 10);
    EXPECT_EQ(m.inLog, (Texts{"W9ABC"}));
    EXPECT_EQ(m.inList, (Texts{"K1ABC", "W1ABC"}));
    m = findPartialMatches("K1AB", log, &list, 10);
    EXPECT_EQ(m.inLog, (Texts{"K1ABE"}));
    EXPECT_EQ(m.inList, (Texts{"K1ABC", "K1ABD"}));
    // The limit holds for the list's part by itself: K1ABE from the log does not use it up, and
    // K1ABC is the first of the two left.
    m = findPartialMatches("K1AB", log, &list, 1);
    EXPECT_EQ(m.inList, (Texts{"K1ABC"}));
    m = findPartialMatches("K1AB", log, nullptr, 10);
    EXPECT_EQ(m.inLog, (Texts{"K1ABE"}));
    EXPECT_TRUE(m.inList.empty());
    m = findPartialMatches("", log, &list, 10);
    EXPECT_TRUE(m.inLog.empty() && m.inList.empty());
}

}  // namespace
}  // namespace logvane
