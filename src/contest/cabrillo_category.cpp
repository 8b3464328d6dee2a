/*
 * Works out a station's category tags from its own precedence and the operator's choices. A small
 * table settles the power for some letters, and the rest go through rules that may demand a
 * choice. Explicit operator and assisted choices are laid over the result last. A conflict ends
 * the work early with the reason in error.
 */
#include "contest/cabrillo_category.h"

namespace logvane {
namespace {

std::string joined(const std::vector<std::string>& calls) {
    std::string text;
    for (const std::string& call : calls) text += (text.empty() ? "" : " ") + call;
    return text;
}

}  // namespace

CabrilloCategory deriveCategory(std::string_view ownPrecedence, std::string_view ownCall,
                                const CategoryChoices& choices) {
    CabrilloCategory category;
    category.operator_ = "SINGLE-OP";
    category.assisted = "NON-ASSISTED";
    const std::string precedence(ownPrecedence);
    // How a refusal names the power the operator gave; empty only when none was given.
    const std::string powerGiven = !choices.power                ? std::string()
                                   : choices.powerSource.empty() ? "--power " + *choices.power
                                                                 : choices.powerSource;
    // Returns a copy of category as filled so far, so a caller must look at error before using the
    // tags.
    auto refuse = [&](const std::string& why) {
        category.error = why;
        return category;
    };

    struct Fixed {
        const char* precedence;
        const char* power;
        const char* what;
    };
    static constexpr Fixed kFixed[] = {{"Q", "QRP", "single operator, QRP"},
                                       {"A", "LOW", "single operator, low power"},
                                       {"B", "HIGH", "single operator, high power"}};
    bool fixed = false;
    for (const Fixed& f : kFixed) {
        if (precedence != f.precedence) continue;
        fixed = true;
        // Q with a power of LOW is refused here, while Q with QRP or with no power passes.
        if (choices.power && *choices.power != f.power)
            return refuse(powerGiven + " contradicts the log's own precedence " + precedence +
                          " (" + f.what + ", CATEGORY-POWER: " + f.power + ")");
        category.power = f.power;
    }
    if (!fixed) {
        const bool needsPower = precedence == "U" || precedence == "M" || precedence == "S";
        if (needsPower) {
            if (!choices.power)
                return refuse("the log's own precedence " + precedence +
                              " needs --power HIGH or LOW (or power in [station])");
            if (precedence != "S" && *choices.power == "QRP")
                return refuse(powerGiven + " does not fit the own precedence " + precedence +
                              "; it takes HIGH or LOW (a QRP station is Q)");
        }
        // U, M and S have a power by now, so the default of HIGH reaches only the other letters.
        category.power = choices.power.value_or("HIGH");
        if (precedence == "U") category.assisted = "ASSISTED";
        if (precedence == "M") {
            category.operator_ = "MULTI-OP";
            category.assisted = "ASSISTED";
            if (choices.operatorCalls.empty())
                return refuse(
                    "the log's own precedence M needs --operator-calls with every "
                    "operator's call (or operator_calls in [station])");
        }
        if (precedence == "S") category.station = "SCHOOL";
    }
    // Placed after the precedence rules so that a choice wins: M with SINGLE-OP given ends as
    // SINGLE-OP, though it still had to name its operators.
    if (choices.operator_) category.operator_ = *choices.operator_;
    if (choices.assisted) category.assisted = *choices.assisted;
    category.operators =
        choices.operatorCalls.empty() ? std::string(ownCall) : joined(choices.operatorCalls);
    return category;
}

}  // namespace logvane
