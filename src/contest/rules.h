#pragma once
// The contest's rules as data: the section list that counts, the precedences a station may
// have, how the field step asks for one, which shapes of call sign the parser takes, and
// whether the own precedence is checked. The names "1990" and "current" are read once, where
// the options are settled; everything after that asks the rules, never their name.

#include <string_view>

#include "contest/section_lists.h"

namespace logvane {

// The call signs a word on the received line is taken for: the 1990 test (4 to 10 characters,
// at most one digit, two with a "/"), or today's (also one-by-one, portable and special-event
// calls: K2N, W1PHD/M, W100AW).
enum class CallShapes { of1990, today };

// A section list: its groups, how messages name it, and whether a retired abbreviation typed
// against it is told what replaced it.
struct SectionList {
    std::string_view name;    // "1990" or "current", as the options write it
    std::string_view called;  // "the 1990" or "today's", before "section list"
    const SectionGroups& (*groups)();
    bool retiredHints = false;
};

inline constexpr SectionList kSections1990{"1990", "the 1990", builtInSections};
inline constexpr SectionList kSectionsCurrent{"current", "today's", currentSections, true};

struct ContestRules {
    std::string_view name;              // "1990" or "current", for messages
    std::string_view called;            // "the 1990" or "today's", before "rules"
    std::string_view precedences;       // the letters a precedence may be, in the order named
    std::string_view precedencePrompt;  // the question of the precedence field step
    CallShapes callShapes = CallShapes::of1990;
    // The set-up question for the own precedence takes only the rules' letters (the 1990
    // question took any key).
    bool checksOwnPrecedence = false;
    const SectionList* sections = &kSections1990;
};

inline constexpr ContestRules kRules1990{
    .name = "1990",
    .called = "the 1990",
    .precedences = "ABQ",
    .precedencePrompt = "Please enter precedent (must be A, B, or Q): ",
};
inline constexpr ContestRules kRulesCurrent{
    .name = "current",
    .called = "today's",
    .precedences = "QABUMS",
    .precedencePrompt = "Please enter precedence (Q, A, B, U, M or S): ",
    .callShapes = CallShapes::today,
    .checksOwnPrecedence = true,
    .sections = &kSectionsCurrent,
};

// The rules named `rules` ("current" or else the 1990 ones) with the section list named
// `sections` ("current" or else the 1990 one): --rules 1990 --sections current keeps the
// 1990 precedences with today's sections.
const ContestRules& contestRules(std::string_view rules, std::string_view sections);

// True when `precedence` is exactly one of the rules' letters.
bool isPrecedenceOf(const ContestRules& rules, std::string_view precedence);

}  // namespace logvane
