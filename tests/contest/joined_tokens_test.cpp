/*
 * Checks how parseExchange sorts the tokens of a typed line into five fields, above all when
 * several fields were typed without a blank between them. Two tables hold lines with their
 * expected fields: the first is read under the 1990 rules, the second under both sets, so that a
 * difference can come only from the rules. The remaining tests take the precedence check, the
 * choice of rules and the token splitter by themselves, which helps to tell a wrong split from a
 * wrong assignment when a table row fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contest/exchange_parser.h"

namespace logvane {
namespace {

// What the parser leaves in a field that no token has filled, so in the tables it means "not
// found".
const std::string M(notFoundMarker);

// A joined line and the fields it must give, in the record's sequence.
struct JoinedCase {
    const char* name;
    std::string line;
    std::string number, precedence, callsign, check, section;
};

// The quotes make blanks at either end of the line visible in a failure message.
void PrintTo(const JoinedCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

// Comparing one vector shows all five fields when a row fails, not just the first wrong one. The
// sequence must match the expected lists in both tables.
std::vector<std::string> fields(const ReceivedExchange& e) {
    return {e.number, e.precedence, e.callsign, e.check, e.section};
}

class JoinedTokens : public ::testing::TestWithParam<JoinedCase> {};

TEST_P(JoinedTokens, AreOfferedAsTheirPieces) {
    const JoinedCase& c = GetParam();
    EXPECT_EQ(fields(parseExchange(c.line, kRules1990)),
              (std::vector<std::string>{c.number, c.precedence, c.callsign, c.check, c.section}));
}

// A lone two-digit token is the check while that field is free, and the number once a joined token
// has supplied the check: in "B K1ABC 72 99CT" the 99 is the check, so 72 becomes the number. A
// token that is not a joined form is dropped whole. 72CTXY gives neither check nor section
// although it starts with 72CT, and 12345A leaves number and precedence both missing instead of
// being cut to a shorter number.
INSTANTIATE_TEST_SUITE_P(
    Table, JoinedTokens,
    ::testing::Values(
        JoinedCase{"number_precedence", "123A K1ABC 72 CT", "123", "A", "K1ABC", "72", "CT"},
        JoinedCase{"check_section", "123 B K1ABC 72CT", "123", "B", "K1ABC", "72", "CT"},
        JoinedCase{"both_pairs", "72CT K1ABC 5Q", "5", "Q", "K1ABC", "72", "CT"},
        JoinedCase{"precedence_check_section", "123 K1ABC A72CT", "123", "A", "K1ABC", "72", "CT"},
        JoinedCase{"all_four", "K1ABC 123A72CT", "123", "A", "K1ABC", "72", "CT"},
        JoinedCase{"four_digit_number", "9999B W1AW 01 EMA", "9999", "B", "W1AW", "01", "EMA"},
        JoinedCase{"slash_section", "VE8AA 1A88YU/NWT", "1", "A", "VE8AA", "88", "YU/NWT"},
        // The place in the token says "number", where a lone "12" would become the check.
        JoinedCase{"two_digit_number_stays_number", "12A K1ABC 72 CT", "12", "A", "K1ABC", "72",
                   "CT"},
        JoinedCase{"two_digit_number_of_all_four", "12Q72CT K1ABC", "12", "Q", "K1ABC", "72", "CT"},
        // Digits joined to the precedence are the number; the other digits cannot take it.
        JoinedCase{"joined_number_keeps_its_place", "7 12A K1ABC CT", "12", "A", "K1ABC", M, "CT"},
        // Pieces go, as if typed apart, to the fields still unfilled.
        JoinedCase{"check_piece_of_a_line_without_number", "B K1ABC 72 99CT", "72", "B", "K1ABC",
                   "99", "CT"},
        JoinedCase{"pieces_of_filled_fields_dropped", "123 A 72 CT 5B", "123", "A", M, "72", "CT"},
        // The joined token is one token of the five: the sixth is still ignored.
        JoinedCase{"joined_counts_once", "123A72CT K1ABC X Y Z W1AW", "123", "A", "K1ABC", "72",
                   "CT"},
        // Not a joined form: dropped as before.
        JoinedCase{"five_digit_number", "12345A K1ABC 72 CT", M, M, "K1ABC", "72", "CT"},
        JoinedCase{"three_digit_check", "123CT K1ABC A 5", "5", "A", "K1ABC", M, M},
        JoinedCase{"one_digit_check", "123 A K1ABC 7CT", "123", "A", "K1ABC", M, M},
        JoinedCase{"other_letter", "123C K1ABC 72 CT", M, M, "K1ABC", "72", "CT"},
        JoinedCase{"section_too_long", "72CTXY 1 A K1ABC", "1", "A", "K1ABC", M, M},
        JoinedCase{"lower_case_precedence", "123a K1ABC 72 CT", M, M, "K1ABC", "72", "CT"},
        // A call sign with a "/" is taken whole, never cut into pieces.
        JoinedCase{"slash_call_whole", "A72/CT 1 B 55 IL", "1", "B", "A72/CT", "55", "IL"}),
    [](const ::testing::TestParamInfo<JoinedCase>& p) { return p.param.name; });

// The same line read under each rules: today's letters U, M and S are precedences, joined or
// apart, only under the current rules; under 1990 they are dropped as before.
struct RulesCase {
    const char* name;
    std::string line;
    // Both lists follow the sequence of fields(): number, precedence, callsign, check, section.
    std::vector<std::string> under1990, underCurrent;
};

void PrintTo(const RulesCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class PrecedencesByRules : public ::testing::TestWithParam<RulesCase> {};

// The line is the same in each call, and the rules are passed as an argument instead of being set
// beforehand.
TEST_P(PrecedencesByRules, FollowTheRulesInForce) {
    const RulesCase& c = GetParam();
    EXPECT_EQ(fields(parseExchange(c.line, kRules1990)), c.under1990);
    EXPECT_EQ(fields(parseExchange(c.line, kRules1990)), c.under1990);
    EXPECT_EQ(fields(parseExchange(c.line, kRulesCurrent)), c.underCurrent);
}

// One letter can move other fields as well. In "72 K9OP U72IL" the 1990 rules cannot split U72IL,
// so it is dropped and the lone 72 becomes the check. The current rules split it into U, 72 and
// IL, and with the check taken the lone 72 becomes the number. The section is not held against the
// list at this stage: ONE is kept under the 1990 rules, although the 1990 list does not have it.
INSTANTIATE_TEST_SUITE_P(Table, PrecedencesByRules,
                         ::testing::Values(RulesCase{"apart_u",
                                                     "123 U K9OP 72 IL",
                                                     {"123", M, "K9OP", "72", "IL"},
                                                     {"123", "U", "K9OP", "72", "IL"}},
                                           RulesCase{"joined_number_u",
                                                     "123U K9OP 72 IL",
                                                     {M, M, "K9OP", "72", "IL"},
                                                     {"123", "U", "K9OP", "72", "IL"}},
                                           RulesCase{"joined_u_check_section",
                                                     "72 K9OP U72IL",
                                                     {M, M, "K9OP", "72", M},
                                                     {"72", "U", "K9OP", "72", "IL"}},
                                           RulesCase{"all_four_m",
                                                     "W9XX 5M01NNY",
                                                     {M, M, "W9XX", M, M},
                                                     {"5", "M", "W9XX", "01", "NNY"}},
                                           RulesCase{"apart_s",
                                                     "4 S K9SC 99 ONE",
                                                     {"4", M, "K9SC", "99", "ONE"},
                                                     {"4", "S", "K9SC", "99", "ONE"}},
                                           // The 1990 letters stay precedences under today's rules.
                                           RulesCase{"old_letters",
                                                     "7 Q W1AW 55 CT",
                                                     {"7", "Q", "W1AW", "55", "CT"},
                                                     {"7", "Q", "W1AW", "55", "CT"}},
                                           RulesCase{"other_letter",
                                                     "123X K9OP 72 IL",
                                                     {M, M, "K9OP", "72", "IL"},
                                                     {M, M, "K9OP", "72", "IL"}}),
                         [](const ::testing::TestParamInfo<RulesCase>& p) { return p.param.name; });

// The current letters include the 1990 ones, so moving to the current rules adds precedences and
// takes none away.
TEST(PrecedenceTokens, AreExactlyOneLetterOfTheRules) {
    for (const char* p : {"A", "B", "Q"}) {
        EXPECT_TRUE(isPrecedenceToken(p, kRules1990)) << p;
        EXPECT_TRUE(isPrecedenceToken(p, kRulesCurrent)) << p;
    }
    for (const char* p : {"U", "M", "S"}) {
        EXPECT_FALSE(isPrecedenceToken(p, kRules1990)) << p;
        EXPECT_TRUE(isPrecedenceToken(p, kRulesCurrent)) << p;
    }
    // Tried under the wider set of letters. The test neither trims nor folds case, so a blank in
    // front or a small u is enough to fail, as are an empty token and two valid letters together.
    for (const char* p : {"", "u", "UM", "C", " A"})
        EXPECT_FALSE(isPrecedenceToken(p, kRulesCurrent)) << p;
}

// The section list goes with the rules unless named apart; the precedences stay the rules'.
TEST(ContestRules, AreSettledFromTheTwoNames) {
    // Addresses are compared: when both names agree, the shared rules object itself comes back,
    // not an equal copy.
    EXPECT_EQ(&contestRules("current", "current"), &kRulesCurrent);
    EXPECT_EQ(&contestRules("1990", "1990"), &kRules1990);
    // The first name settles the precedences, the call shapes and the check of one's own
    // precedence; the second settles just the section list. The two mixed cases below are mirror
    // images, so swapped arguments would fail in both.
    const ContestRules& mixed = contestRules("1990", "current");
    EXPECT_EQ(mixed.precedences, kRules1990.precedences);
    EXPECT_FALSE(mixed.checksOwnPrecedence);
    EXPECT_EQ(mixed.sections, &kSectionsCurrent);
    const ContestRules& other = contestRules("current", "1990");
    EXPECT_EQ(other.callShapes, CallShapes::today);
    EXPECT_TRUE(other.checksOwnPrecedence);
    EXPECT_EQ(other.sections, &kSections1990);
}

// The forms are number with precedence, check with section, precedence with check and section, and
// all four together. Pieces that a form lacks stay empty.
TEST(SplitJoinedToken, OnlyTheFourForms) {
    // The change between digits and letters gives the cuts: 123, then A, then 72, then CT.
    const JoinedToken all = splitJoinedToken("123A72CT", kRules1990);
    EXPECT_EQ(all.number, "123");
    EXPECT_EQ(all.precedence, "A");
    EXPECT_EQ(all.check, "72");
    EXPECT_EQ(all.section, "CT");
    // Near misses of the forms. A7 and 12A72 have digits after the precedence but no section,
    // 12A7CT and 12A723CT have a check of one and of three digits, and AB72CT has two letters in
    // front. A72/CT would look like precedence, check and section but for the slash, which makes
    // it a call sign.
    for (const char* whole : {"A", "72", "123", "CT", "K1ABC", "A72/CT", "", "A7", "AB72CT",
                              "12A7CT", "12A723CT", "12A72", "1A2B"}) {
        const JoinedToken none = splitJoinedToken(whole, kRules1990);
        // Four empty pieces are the sign that a token was not split, so a caller can test for that
        // without a separate flag.
        EXPECT_TRUE(none.number.empty() && none.precedence.empty() && none.check.empty() &&
                    none.section.empty())
            << whole;
    }
}

}  // namespace
}  // namespace logvane
