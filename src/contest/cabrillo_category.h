#pragma once
// The station's category, derived from its own precedence, with the operator's choices
// (options or the config file) where the precedence leaves them open: the category tags of a
// Cabrillo header, and the class of the live score, which must say the same.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace logvane {

// What the operator said; an empty optional was not said.
struct CategoryChoices {
    std::optional<std::string> power;      // HIGH, LOW or QRP
    std::optional<std::string> operator_;  // SINGLE-OP, MULTI-OP or CHECKLOG
    std::optional<std::string> assisted;   // ASSISTED or NON-ASSISTED
    std::vector<std::string> operatorCalls;
    // How the power was given, for a refusal ("power = \"LOW\" in FILE"); empty: --power.
    std::string powerSource;
};

struct CabrilloCategory {
    std::string operator_, assisted, power;
    std::string station;    // CATEGORY-STATION; empty: no such tag
    std::string operators;  // OPERATORS: the calls, blank separated
    std::string error;      // why the choices do not fit the precedence; empty when they do
};

// Q, A and B fix the power (QRP, LOW, HIGH), and a power that says otherwise is refused; U, M
// and S need one (HIGH or LOW; S also QRP). U is assisted, M a multi-operator station, which
// must name its operators; S is a school club station. Any other precedence (the 1990 set-up
// took any letter) keeps the old header: SINGLE-OP, NON-ASSISTED, HIGH. The operator category
// and the assisted class given override what the precedence says; OPERATORS is the own call
// unless operator calls are given.
CabrilloCategory deriveCategory(std::string_view ownPrecedence, std::string_view ownCall,
                                const CategoryChoices& choices);

}  // namespace logvane
