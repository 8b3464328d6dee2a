/*
 * Checks the station's own call, precedence, check and section from the config file against the
 * contest rules in force. The texts were kept with their line numbers when the file was read,
 * because what is valid depends on those rules. Each one that is set runs through a small table of
 * tests, and the first failure comes back as a problem naming key and line; nothing is returned
 * when all pass.
 */
#include "config/own_exchange.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "contest/exchange_parser.h"
#include "contest/log_model.h"
#include "contest/rules.h"
#include "contest/section_lists.h"

namespace logvane::config {
namespace {

constexpr std::size_t kLongestCall = 10;  // the set-up question's field

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// "A, B or Q"
std::string listed(std::string_view letters) {
    std::string list;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (i > 0) list += i + 1 == letters.size() ? " or " : ", ";
        list += letters[i];
    }
    return list;
}

// Lower-case letters fail, so the text must be upper-cased first. An empty text passes, as there
// is no character to object to.
bool lettersDigitsSlash(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return std::isupper(static_cast<unsigned char>(c)) ||
               std::isdigit(static_cast<unsigned char>(c)) || c == '/';
    });
}

}  // namespace

std::optional<ConfigProblem> checkOwnExchange(const StationTable& station,
                                              const ContestRules& contest) {
    SectionTable table;
    table.loadFrom(contest.sections->groups());
    const std::string rulesName(contest.called);

    // The tests are plain function pointers, so their lambdas cannot capture; the rules and the
    // section table are passed to each instead.
    struct Check {
        const char* key;
        const std::optional<TextOnLine>& value;
        bool (*good)(const std::string& text, const ContestRules&, const SectionTable&);
        std::string why;
    };
    const Check checks[] = {
        {"call", station.call,
         [](const std::string& t, const ContestRules&, const SectionTable&) {
             return t.size() <= kLongestCall && lettersDigitsSlash(t) && callsignAcceptable(t);
         },
         "is no call sign: up to 10 letters, digits and \"/\", starting with A, C, K, N, V or W "
         "and holding a digit"},
        {"precedence", station.precedence,
         [](const std::string& t, const ContestRules& r, const SectionTable&) {
             return isPrecedenceOf(r, t);
         },
         "is no precedence of " + rulesName + " rules: they take " + listed(contest.precedences)},
        {"check", station.check,
         [](const std::string& t, const ContestRules&, const SectionTable&) {
             return checkAcceptable(t);
         },
         "is no check: it takes two digits"},
        {"section", station.section,
         [](const std::string& t, const ContestRules&, const SectionTable& s) {
             // Blanks around the section are refused here, not trimmed away.
             return !t.empty() && t == trim(t) && s.findSection(t) != 0;
         },
         "is no section of " + std::string(contest.sections->called) + " list"},
    };
    for (const Check& check : checks) {
        // A key the file does not set is no fault.
        if (!check.value) continue;
        // The test sees an upper-cased copy, so "ema" is judged as "EMA", while the station's
        // value stays as written and the message quotes it that way.
        if (check.good(upperCased(check.value->text), contest, table)) continue;
        return ConfigProblem{"", check.value->line, std::string("station.") + check.key,
                             quoted(check.value->text) + " " + check.why};
    }
    return std::nullopt;
}

}  // namespace logvane::config
