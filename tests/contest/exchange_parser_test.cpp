/*
 * Drives the parser that sorts the tokens of a typed exchange line into number, precedence, call
 * sign, check and section, whatever order they come in. Table rows go through parseExchange under
 * a rule set, kRules1990 or kRulesCurrent, which differ in the call signs they take. A field that
 * no token fills holds notFoundMarker. Further tests call the word tests directly, which tell the
 * forms apart, and then the field tests, which judge a finished field by rules of their own.
 */
#include "contest/exchange_parser.h"

#include <gtest/gtest.h>

namespace logvane {
namespace {

// Expected in a column when the line has no usable token for that field.
const std::string M(notFoundMarker);

struct ParseCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within its table.
    const char* name;
    std::string line;
    std::string number, precedence, callsign, check, section;
};

// Google Test finds this through the argument's namespace, so it has to stay beside the type.
// Without it a failure would show the struct as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseExchange : public ::testing::TestWithParam<ParseCase> {};

// Runs for both tables below. Two digits fit the number and the check alike, so their neighbours
// decide: in "72 CT 42 A K1ABC" the 42 stands before the precedence and is the number, while the
// 72 stands before the section and is the check. With no such neighbours, as in "42 K1ABC 72", the
// first is the number; a lone 72 after the call stays the check.
TEST_P(ParseExchange, FillsTheFiveFields) {
    const ParseCase& c = GetParam();
    const ReceivedExchange got = parseExchange(c.line, kRules1990);
    EXPECT_EQ(got.number, c.number);
    EXPECT_EQ(got.precedence, c.precedence);
    EXPECT_EQ(got.callsign, c.callsign);
    EXPECT_EQ(got.check, c.check);
    EXPECT_EQ(got.section, c.section);
}

// Only the first five tokens are read: in "123 K1ABC 88 CT XX A" the XX fits nothing, as the
// section is filled, but still uses up the fifth place, so the A is not seen and the precedence is
// missing. A long number is taken when its value fits four digits, so 00123 becomes 0123 and 10000
// is dropped. A short one stays as typed.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseExchange,
    ::testing::Values(
        ParseCase{"usual_order", "123 A K1ABC 88 CT", "123", "A", "K1ABC", "88", "CT"},
        ParseCase{"reversed", "CT 88 K1ABC A 123", "123", "A", "K1ABC", "88", "CT"},
        ParseCase{"shuffled", "K1ABC CT 123 Q 88", "123", "Q", "K1ABC", "88", "CT"},
        ParseCase{"sixth_token_ignored", "123 K1ABC 88 CT XX A", "123", M, "K1ABC", "88", "CT"},
        ParseCase{"unfit_tokens_dropped", "X 123 A 99999 HELLO", "123", "A", M, M, M},
        ParseCase{"ab_is_a_section", "AB 123 A K1ABC 88", "123", "A", "K1ABC", "88", "AB"},
        ParseCase{"ab_dropped_once_section_filled", "CT AB 123 A K1ABC", "123", "A", "K1ABC", M,
                  "CT"},
        ParseCase{"slash_call_two_digits", "123 A K1ABC/3 88 CT", "123", "A", "K1ABC/3", "88",
                  "CT"},
        ParseCase{"slash_call_one_digit_dropped", "123 A K1ABC/M 88 CT", "123", "A", M, "88", "CT"},
        ParseCase{"two_digits_without_slash_dropped", "123 A K1AB2 88 CT", "123", "A", M, "88",
                  "CT"},
        ParseCase{"digitless_call_taken", "123 A KABC 88 CT", "123", "A", "KABC", "88", "CT"},
        ParseCase{"slash_section", "1 A VE8AA 88 YU/NWT", "1", "A", "VE8AA", "88", "YU/NWT"},
        ParseCase{"tabs_and_runs_of_blanks", "  123\tA \t K1ABC\t\t88   CT  ", "123", "A", "K1ABC",
                  "88", "CT"},
        ParseCase{"only_a_call", "K1ABC", M, M, "K1ABC", M, M},
        ParseCase{"empty_line", "", M, M, M, M, M},
        ParseCase{"lower_case_letters_of_a_call_raised", "123 A K1abc 88 CT", "123", "A", "K1ABC",
                  "88", "CT"},
        ParseCase{"long_number_keeps_four_digit_value", "00123 A K1ABC 88 CT", "0123", "A", "K1ABC",
                  "88", "CT"},
        ParseCase{"long_zero_number", "000000 A K1ABC 88 CT", "0000", "A", "K1ABC", "88", "CT"},
        ParseCase{"big_number_dropped", "10000 A K1ABC 88 CT", M, "A", "K1ABC", "88", "CT"},
        ParseCase{"short_number_as_typed", "7 A K1ABC 88 CT", "7", "A", "K1ABC", "88", "CT"}),
    [](const ::testing::TestParamInfo<ParseCase>& p) { return p.param.name; });

// Serials from 10 to 99 have the check's form: their places on the line tell them apart.
INSTANTIATE_TEST_SUITE_P(
    NumberOrCheck, ParseExchange,
    ::testing::Values(
        ParseCase{"sent_order_1", "1 B K1ABC 11 CT", "1", "B", "K1ABC", "11", "CT"},
        ParseCase{"sent_order_9", "9 B K1ABC 11 CT", "9", "B", "K1ABC", "11", "CT"},
        ParseCase{"sent_order_10", "10 B K1ABC 11 CT", "10", "B", "K1ABC", "11", "CT"},
        ParseCase{"sent_order_42", "42 Q W1AW 07 EMA", "42", "Q", "W1AW", "07", "EMA"},
        ParseCase{"sent_order_99", "99 B K1ABC 11 CT", "99", "B", "K1ABC", "11", "CT"},
        ParseCase{"sent_order_kl7", "17 A KL7RA 02 AK", "17", "A", "KL7RA", "02", "AK"},
        ParseCase{"sent_order_100", "100 B K1ABC 11 CT", "100", "B", "K1ABC", "11", "CT"},
        ParseCase{"sent_order_9999", "9999 B K1ABC 11 CT", "9999", "B", "K1ABC", "11", "CT"},
        ParseCase{"check_sent_before_number", "K1ABC 72 CT 42 A", "42", "A", "K1ABC", "72", "CT"},
        ParseCase{"check_and_section_first", "72 CT 42 A K1ABC", "42", "A", "K1ABC", "72", "CT"},
        ParseCase{"number_joined_check_apart", "42A K1ABC 72 CT", "42", "A", "K1ABC", "72", "CT"},
        ParseCase{"number_apart_check_joined", "72 B K1ABC 99CT", "72", "B", "K1ABC", "99", "CT"},
        ParseCase{"number_before_joined_rest", "42 K1ABC A72CT", "42", "A", "K1ABC", "72", "CT"},
        ParseCase{"no_neighbours_first_is_number", "42 K1ABC 72", "42", M, "K1ABC", "72", M},
        ParseCase{"lone_two_digits_stay_the_check", "A K1ABC 72 CT", M, "A", "K1ABC", "72", "CT"},
        ParseCase{"lone_two_digits_no_neighbour", "K1ABC 72", M, M, "K1ABC", "72", M},
        ParseCase{"lone_two_digits_before_precedence", "42 A K1ABC CT", "42", "A", "K1ABC", M,
                  "CT"},
        ParseCase{"missing_check", "42 B K1ABC CT", "42", "B", "K1ABC", M, "CT"},
        ParseCase{"missing_precedence", "42 K1ABC 72 CT", "42", M, "K1ABC", "72", "CT"},
        ParseCase{"missing_section", "42 B K1ABC 72", "42", "B", "K1ABC", "72", M},
        ParseCase{"dropped_token_after_number", "42 X B K1ABC 72CT", "42", "B", "K1ABC", "72",
                  "CT"},
        ParseCase{"dropped_token_after_check", "42B K1ABC 72 X CT", "42", "B", "K1ABC", "72", "CT"},
        ParseCase{"dropped_tokens_after_both", "42 X K1ABC 72 Y", "42", M, "K1ABC", "72", M},
        // Digits before the precedence are the number, even where "123" could be nothing else:
        // the check is then asked for, never filled by moving the number.
        ParseCase{"number_place_outweighs_forms", "K1ABC CT 123 88 Q", "88", "Q", "K1ABC", M, "CT"},
        // A miscopied check (three digits or one) leaves the check to be asked for.
        ParseCase{"three_digit_check", "19 A N8AAA 123 OH", "19", "A", "N8AAA", M, "OH"},
        ParseCase{"one_digit_check", "19 A N8DDD 1 OH", "19", "A", "N8DDD", M, "OH"},
        ParseCase{"joined_number_and_one_digit_check", "19A N8DDD 1 OH", "19", "A", "N8DDD", M,
                  "OH"},
        // Digits in the number's place that are no number keep the place: the number is asked.
        ParseCase{"no_number_in_the_place", "10000 A K1ABC 123 CT", M, "A", "K1ABC", M, "CT"},
        // Two runs that could be the check: the one in the check's place (before the section or
        // joined to it), then the first after the number, then the first on the line.
        ParseCase{"two_checks_both_placed", "WY6Q 62 SNJ 8522Q 14IL", "8522", "Q", "WY6Q", "14",
                  "SNJ"},
        ParseCase{"two_checks_neither_placed", "39 591B N0GK STX 00", "591", "B", "N0GK", "00",
                  "STX"},
        ParseCase{"two_checks_one_placed", "591B N0GK 00 39 STX", "591", "B", "N0GK", "39", "STX"},
        ParseCase{"two_checks_before_number", "N0GK 39 00 591B STX", "591", "B", "N0GK", "39",
                  "STX"},
        ParseCase{"two_checks_no_number_place", "K1ABC 62 SNJ 8522 14IL", "8522", M, "K1ABC", "14",
                  "SNJ"}),
    [](const ::testing::TestParamInfo<ParseCase>& p) { return p.param.name; });

// Call signs as stations sign them, and whether each rules' word test takes one.
struct CallShape {
    const char* token;
    bool under1990, today;
};

// The 1990 test goes by length, first letter and count of digits: four to ten characters, two
// digits with a "/" and at most one without. That takes K1ABC/4 but not W1ABC/P, and lets KABC and
// even K1-AB through. Today's test looks at the build of the call instead: it needs a digit, takes
// the three of W100AW but not the four of K1234A, and allows a suffix of four letters, as in
// /QRPP, but not five.
TEST(CallShapes, TodaysCallsUnderTheCurrentRulesOnly) {
    const CallShape shapes[] = {
        {"W1AW", true, true},          {"N0AX", true, true},        {"KB1ABCDEFG", true, true},
        {"VE3ABC", true, true},        {"AA1BB", true, true},       {"K1ABC/4", true, true},
        {"VE3ABC/VE3", true, true},    {"K2N", false, true},        {"W1A", false, true},
        {"W1PHD/M", false, true},      {"KJ5SA/QRP", false, true},  {"W1ABC/P", false, true},
        {"W100AW", false, true},       {"N50T", false, true},       {"W100AW/P", false, true},
        {"AA1BB/QRPP", false, true},   {"VY0ERC/4", true, true},    {"KABC", true, false},
        {"K1234A", false, false},      {"K1A/QRPPP", false, false}, {"K1ABC/", false, false},
        {"K1A/M/P", false, false},     {"X1ABC", false, false},     {"W1", false, false},
        {"KB1ABCDEFGH", false, false}, {"K1-AB", true, false},      {"/W1ABC", false, false},
    };
    for (const CallShape& c : shapes) {
        EXPECT_EQ(isCallsignToken(c.token, kRules1990), c.under1990) << c.token;
        // The shape test by itself must agree with the word test under kRules1990 for each of
        // these tokens.
        EXPECT_EQ(is1990CallShape(c.token), c.under1990) << c.token;
        EXPECT_EQ(isCallsignToken(c.token, kRulesCurrent), c.today) << c.token;
    }
}

TEST(CallShapes, NumberCheckSectionAndPrecedenceFormsAreNoCall) {
    // Joined forms such as A72CT have the build of a special call like W100AW: a letter, digits,
    // letters. Taken as a call, A72CT would cost the line its precedence, check and section at
    // once.
    for (const char* other : {"123", "9999", "72", "A", "Q", "U", "CT", "ENY", "YU/NWT", "123A",
                              "72CT", "A72CT", "A72ENY", "Q01NH", "123A72CT", "7U84TER", ""}) {
        EXPECT_FALSE(isCallsignToken(other, kRulesCurrent)) << other;
        EXPECT_FALSE(isCallsignToken(other, kRules1990)) << other;
    }
    // With a "/" it is a call under both rules, as it always was.
    EXPECT_TRUE(isCallsignToken("A72/CT", kRulesCurrent));
    // Typed in small letters it is the same joined form: the call kept in capitals stays a call.
    EXPECT_FALSE(isCallsignToken("a02ck", kRulesCurrent));
    // Calls are returned in capitals, so a token taken in small letters could turn into a joined
    // form: a02CK becomes A02CK. Whatever is returned must therefore pass the word test again, or
    // be the marker.
    const ReceivedExchange got = parseExchange("000K1AEB123\tCCCCC  a02CK", kRulesCurrent);
    EXPECT_TRUE(got.callsign == notFoundMarker || isCallsignToken(got.callsign, kRulesCurrent))
        << got.callsign;
}

struct RulesLine {
    const char* name;
    std::string line;
    std::string number, precedence, callsign, check, section;
    bool callUnder1990;  // the 1990 word test takes the call too
};

void PrintTo(const RulesLine& c, std::ostream* os) { *os << c.name; }

// A fixture of its own, because a TEST_P fixture is tied to one parameter type and these rows
// carry an extra field.
class LinesUnderCurrentRules : public ::testing::TestWithParam<RulesLine> {};

TEST_P(LinesUnderCurrentRules, TakeTodaysCalls) {
    const RulesLine& c = GetParam();
    const ReceivedExchange got = parseExchange(c.line, kRulesCurrent);
    EXPECT_EQ(got.number, c.number);
    EXPECT_EQ(got.precedence, c.precedence);
    EXPECT_EQ(got.callsign, c.callsign);
    EXPECT_EQ(got.check, c.check);
    EXPECT_EQ(got.section, c.section);
    // Under the 1990 rules the same line must give the same call or none at all. Its other four
    // fields are not compared, since only the call is expected to follow callUnder1990.
    EXPECT_EQ(parseExchange(c.line, kRules1990).callsign, c.callUnder1990 ? c.callsign : M);
}

// "KJ5SA/QRP 7U84TER" fills all five fields from two tokens: the second splits into number 7,
// precedence U, check 84 and section TER. In "K1ABC 5 A72CT" both rule sets must find K1ABC, so
// the joined token may not compete with it for the call.
INSTANTIATE_TEST_SUITE_P(
    Table, LinesUnderCurrentRules,
    ::testing::Values(
        RulesLine{"one_by_one", "1 A K2N 72 CT", "1", "A", "K2N", "72", "CT", false},
        RulesLine{"portable", "W1PHD/M 5 B 72 CT", "5", "B", "W1PHD/M", "72", "CT", false},
        RulesLine{"qrp_suffix", "7 U KJ5SA/QRP 84 TER", "7", "U", "KJ5SA/QRP", "84", "TER", false},
        RulesLine{"special_event", "12 Q W100AW 03 EMA", "12", "Q", "W100AW", "03", "EMA", false},
        RulesLine{"joined_rest_stays_joined", "K1ABC 5 A72CT", "5", "A", "K1ABC", "72", "CT", true},
        RulesLine{"all_four_joined", "KJ5SA/QRP 7U84TER", "7", "U", "KJ5SA/QRP", "84", "TER",
                  false},
        RulesLine{"one_by_one_first", "W1A 3 M 05 NH", "3", "M", "W1A", "05", "NH", false}),
    [](const ::testing::TestParamInfo<RulesLine>& p) { return p.param.name; });

TEST(TokenHelpers, BlankLinesSlashesAndDigits) {
    EXPECT_TRUE(isBlankLine(""));
    EXPECT_TRUE(isBlankLine("    "));
    EXPECT_FALSE(isBlankLine("  A "));
    // Only spaces make a line blank here; a tab does not, although parseExchange takes tabs as
    // separators.
    EXPECT_FALSE(isBlankLine("\t"));
    EXPECT_TRUE(hasSlash("K1ABC/3"));
    EXPECT_FALSE(hasSlash("K1ABC"));
    EXPECT_EQ(countDigits("K1ABC/3"), 2);
    EXPECT_EQ(countDigits("KABC"), 0);
}

TEST(TokenTests, BoundariesOfEachForm) {
    EXPECT_TRUE(isNumberToken("9999"));
    EXPECT_TRUE(isNumberToken("0"));
    EXPECT_FALSE(isNumberToken("10000"));
    // Thirty digits are more than a 64-bit integer can hold, so the test cannot rest on a plain
    // conversion of the text.
    EXPECT_FALSE(isNumberToken("123456789012345678901234567890"));
    EXPECT_FALSE(isNumberToken(""));
    // A check has exactly two digits, and these are the lengths on either side. That is why "19 A
    // N8AAA 123 OH" leaves the check missing.
    EXPECT_FALSE(isCheckToken("7"));
    EXPECT_FALSE(isCheckToken("123"));
    EXPECT_FALSE(isPrecedenceToken("a", kRules1990));
    EXPECT_FALSE(isPrecedenceToken("AB", kRules1990));
    EXPECT_TRUE(is1990CallShape("W1AW"));
    EXPECT_FALSE(is1990CallShape("W1A"));          // too short
    EXPECT_TRUE(is1990CallShape("KB1ABCDEFG"));    // ten
    EXPECT_FALSE(is1990CallShape("KB1ABCDEFGH"));  // eleven
    EXPECT_FALSE(is1990CallShape("X1ABC"));
    EXPECT_FALSE(is1990CallShape("K12/ABC3"));  // three digits with a slash
    // A plain section has two or three letters. YU/NWT is longer and passes with its "/", but not
    // with one more letter.
    EXPECT_TRUE(isSectionToken("WMA"));
    EXPECT_FALSE(isSectionToken("WMAX"));
    EXPECT_TRUE(isSectionToken("YU/NWT"));
    EXPECT_FALSE(isSectionToken("YU/NWTX"));
    EXPECT_FALSE(isSectionToken("C"));
    EXPECT_FALSE(isSectionToken("C3"));
}

// These judge a field as it would be logged, not a word on the line, so nothing is trimmed: " 12"
// and "7 " fail.
TEST(FieldTests, DecideWhatCanBeLogged) {
    // The value decides, not the length: 00123 has five digits and passes, 10000 has five and
    // fails.
    for (const char* ok : {"0", "0123", "9999", "00123"}) EXPECT_TRUE(numberAcceptable(ok)) << ok;
    for (const char* bad : {"", " 12", "12 ", "1A", "10000", "Invalid Data! "})
        EXPECT_FALSE(numberAcceptable(bad)) << bad;
    for (const char* ok : {"A", "B", "Q"}) EXPECT_TRUE(isPrecedenceOf(kRules1990, ok)) << ok;
    for (const char* bad : {"", "C", "AB", "a", "Invalid Data! "})
        EXPECT_FALSE(isPrecedenceOf(kRules1990, bad)) << bad;
    // Looser than the 1990 word test in some ways: W1 is shorter than four characters, and K1ABC/M
    // has one digit beside its "/". It is stricter in another, as KABC fails for want of a digit.
    for (const char* ok : {"W1", "K1ABC/M", "AA12BC", "C6ABC"})
        EXPECT_TRUE(callsignAcceptable(ok)) << ok;
    for (const char* bad : {"", "KABC", " K1ABC", "X1ABC", "Invalid Data! "})
        EXPECT_FALSE(callsignAcceptable(bad)) << bad;
    EXPECT_TRUE(checkAcceptable("07"));
    for (const char* bad : {"", "7", "7 ", "A7", "123", "Invalid Data! "})
        EXPECT_FALSE(checkAcceptable(bad)) << bad;
}

// Zeros are added or taken away in front until four digits are left: 7 gains three and 00123 loses
// one. For 00000 the stripping has to stop at four digits, or nothing would remain.
TEST(LoggedNumber, FourDigitValue) {
    EXPECT_EQ(loggedNumber("7"), "0007");
    EXPECT_EQ(loggedNumber("0123"), "0123");
    EXPECT_EQ(loggedNumber("00123"), "0123");
    EXPECT_EQ(loggedNumber("00000"), "0000");
    EXPECT_EQ(loggedNumber("9999"), "9999");
}

}  // namespace
}  // namespace logvane
