#include "contest/rules.h"

namespace logvane {

const ContestRules& rulesNamed(std::string_view name) {
    return name == kRulesCurrent.name ? kRulesCurrent : kRules1990;
}

bool isPrecedenceOf(const ContestRules& rules, std::string_view precedence) {
    return precedence.size() == 1 &&
           rules.precedences.find(precedence[0]) != std::string_view::npos;
}

}  // namespace logvane
