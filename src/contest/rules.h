#pragma once
// The contest's rules as data: the precedences a station may have, how the field step asks for
// one, and which shapes of call sign the parser takes. The 1990 rules are the built-in ones;
// "current" are today's.

#include <string_view>

namespace logvane {

// The call signs a word on the received line is taken for: the 1990 test (4 to 10 characters,
// at most one digit, two with a "/"), or today's (also one-by-one, portable and special-event
// calls: K2N, W1PHD/M, W100AW).
enum class CallShapes { of1990, today };

struct ContestRules {
    std::string_view name;              // "1990" or "current"
    std::string_view precedences;       // the letters a precedence may be, in the order named
    std::string_view precedencePrompt;  // the question of the precedence field step
    CallShapes callShapes = CallShapes::of1990;
};

inline constexpr ContestRules kRules1990{"1990", "ABQ",
                                         "Please enter precedent (must be A, B, or Q): "};
inline constexpr ContestRules kRulesCurrent{
    "current", "QABUMS", "Please enter precedence (Q, A, B, U, M or S): ", CallShapes::today};

// The rules of that name; the 1990 ones for any other name.
const ContestRules& rulesNamed(std::string_view name);

// True when `precedence` is exactly one of the rules' letters.
bool isPrecedenceOf(const ContestRules& rules, std::string_view precedence);

}  // namespace logvane
