/*
 * Picks one of four constant rule sets from two independent names, and tests precedence letters
 * against the set chosen. The mixed sets are copies with only the section list exchanged.
 */
#include "contest/rules.h"

namespace logvane {

namespace {

constexpr ContestRules withSections(ContestRules rules, const SectionList& sections) {
    rules.sections = &sections;
    return rules;
}

// Static storage keeps the references returned by contestRules valid for the whole program.
constexpr ContestRules kRules1990TodaysSections = withSections(kRules1990, kSectionsCurrent);
constexpr ContestRules kRulesCurrent1990Sections = withSections(kRulesCurrent, kSections1990);

}  // namespace

const ContestRules& contestRules(std::string_view rules, std::string_view sections) {
    const bool current = rules == kRulesCurrent.name;
    const bool todaysSections = sections == kSectionsCurrent.name;
    if (current) return todaysSections ? kRulesCurrent : kRulesCurrent1990Sections;
    return todaysSections ? kRules1990TodaysSections : kRules1990;
}

bool isPrecedenceOf(const ContestRules& rules, std::string_view precedence) {
    // The length test comes first, so an empty precedence never has its first character read.
    return precedence.size() == 1 &&
           rules.precedences.find(precedence[0]) != std::string_view::npos;
}

}  // namespace logvane
