#include "contest/exchange_parser.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace logvane {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isLetterOrDigit(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

// Digits of an all-digit text without its leading zeros ("0" stays "0").
std::string_view significantDigits(std::string_view digits) {
    std::size_t first = digits.find_first_not_of('0');
    if (first != std::string_view::npos) return digits.substr(first);
    return digits.empty() ? digits : digits.substr(digits.size() - 1);
}

bool valueAtMost9999(std::string_view digits) {
    return allDigits(digits) && significantDigits(digits).size() <= 4;
}

constexpr std::size_t kMaxTokens = 5;

}  // namespace

JoinedToken splitJoinedToken(std::string_view token, const ContestRules& rules) {
    JoinedToken pieces;
    // Of the field tests only the call sign's can take a joined form, through a "/".
    if (isCallsignToken(token, rules)) return pieces;
    std::size_t digits = 0;
    while (digits < token.size() && isDigit(token[digits])) ++digits;
    std::string_view rest = token.substr(digits);
    if (digits == 2 && isSectionToken(rest)) {
        pieces.check = token.substr(0, 2);
        pieces.section = rest;
        return pieces;
    }
    if (digits > 4 || rest.empty() || !isPrecedenceToken(rest.substr(0, 1), rules)) return {};
    std::string_view number = token.substr(0, digits);
    std::string_view precedence = rest.substr(0, 1);
    rest.remove_prefix(1);
    if (rest.empty()) {
        if (number.empty()) return {};  // a lone "A" is a precedence, not a joined token
        pieces.number = number;
        pieces.precedence = precedence;
        return pieces;
    }
    if (rest.size() < 2 || !isCheckToken(rest.substr(0, 2)) || !isSectionToken(rest.substr(2)))
        return {};
    pieces.number = number;
    pieces.precedence = precedence;
    pieces.check = rest.substr(0, 2);
    pieces.section = rest.substr(2);
    return pieces;
}

bool isBlankLine(std::string_view text) { return text.find_first_not_of(' ') == text.npos; }

bool hasSlash(std::string_view text) { return text.find('/') != text.npos; }

int countDigits(std::string_view text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), isDigit));
}

bool isPrecedenceToken(std::string_view token, const ContestRules& rules) {
    return isPrecedenceOf(rules, token);
}

bool isCheckToken(std::string_view token) { return token.size() == 2 && allDigits(token); }

bool isNumberToken(std::string_view token) { return valueAtMost9999(token); }

bool is1990CallShape(std::string_view token) {
    if (token.size() < 4 || token.size() > 10) return false;
    if (std::string_view("ACVWNK").find(token.front()) == std::string_view::npos) return false;
    return hasSlash(token) ? countDigits(token) == 2 : countDigits(token) <= 1;
}

bool isTodaysCallShape(std::string_view token) {
    if (token.size() < 3 || token.size() > 10) return false;
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(token.front())));
    if (std::string_view("ACKNVW").find(first) == std::string_view::npos) return false;
    const std::size_t slash = token.find('/');
    const std::string_view call = token.substr(0, slash);
    if (!std::all_of(call.begin(), call.end(), isLetterOrDigit)) return false;
    const int digits = countDigits(call);
    if (digits < 1 || digits > 3) return false;
    if (slash == std::string_view::npos) return true;
    const std::string_view suffix = token.substr(slash + 1);
    return !suffix.empty() && suffix.size() <= 4 &&
           std::all_of(suffix.begin(), suffix.end(), isLetterOrDigit);
}

bool isCallsignToken(std::string_view token, const ContestRules& rules) {
    if (rules.callShapes == CallShapes::of1990) return is1990CallShape(token);
    // "A72CT" has a call's shape too, but it is the precedence, check and section typed joined;
    // told in capitals, as the field is kept, so "a72ct" is read the same way.
    const std::string upper = upperCased(token);
    const std::string_view word = upper;
    const bool joinedPrecedenceCheckSection =
        word.size() >= 5 && isPrecedenceToken(word.substr(0, 1), rules) &&
        isCheckToken(word.substr(1, 2)) && !hasSlash(word) && isSectionToken(word.substr(3));
    return isTodaysCallShape(word) && !joinedPrecedenceCheckSection;
}

bool isSectionToken(std::string_view token) {
    const std::size_t longest = hasSlash(token) ? 6 : 3;
    if (token.size() < 2 || token.size() > longest) return false;
    return std::all_of(token.begin(), token.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || c == '/'; });
}

namespace {

// A run of digits on the line that may be the number or the check, and what its place says.
struct DigitRun {
    std::string_view digits;
    enum Hint { none, number, check } hint = none;
};

// The next token is, or begins with, a precedence: "42 A" and "42 A72CT" send the number.
bool startsWithPrecedence(std::string_view token, const ContestRules& rules) {
    if (isPrecedenceToken(token, rules)) return true;
    const JoinedToken pieces = splitJoinedToken(token, rules);
    return pieces.number.empty() && !pieces.precedence.empty();
}

// +1 when the run's place says it is what it is taken as, -1 when it says otherwise.
int agreement(const DigitRun& run, DigitRun::Hint takenAs) {
    if (run.hint == DigitRun::none) return 0;
    return run.hint == takenAs ? 1 : -1;
}

// The check among the runs other than `number` (-1 for none): the one in the check's place,
// then, of equals, the first after the number, then the first on the line. -1 when no run has
// the check's form.
int chooseCheck(const std::vector<DigitRun>& runs, int number) {
    int best = -1, bestAgreed = 0;
    bool bestAfter = false;
    for (int c = 0; c < static_cast<int>(runs.size()); ++c) {
        if (c == number || !isCheckToken(runs[c].digits)) continue;
        const int agreed = agreement(runs[c], DigitRun::check);
        const bool after = c > number;
        if (best < 0 || agreed > bestAgreed || (agreed == bestAgreed && after && !bestAfter)) {
            best = c;
            bestAgreed = agreed;
            bestAfter = after;
        }
    }
    return best;
}

// Chooses which run is the number and which the check. Digits in the number's place are the
// number, and no other run may be: when they are not a number's form, the number is left to
// be asked for. Without them: the choice that fills more of the two fields, then the one that
// agrees with more places, then the first run as the number (or, alone, a two-digit run as
// the check). Returns the indexes, -1 for a field left unfilled.
std::pair<int, int> chooseNumberAndCheck(const std::vector<DigitRun>& runs) {
    const int count = static_cast<int>(runs.size());
    for (int n = 0; n < count; ++n)
        if (runs[n].hint == DigitRun::number)
            return {isNumberToken(runs[n].digits) ? n : -1, chooseCheck(runs, n)};
    std::pair<int, int> best{-1, -1};
    int bestFilled = 0, bestAgreed = 0;
    bool bestInOrder = false;
    for (int n = -1; n < count; ++n) {
        if (n >= 0 && !isNumberToken(runs[n].digits)) continue;
        for (int c = -1; c < count; ++c) {
            if (c == n || (c >= 0 && !isCheckToken(runs[c].digits))) continue;
            const int filled = (n >= 0) + (c >= 0);
            int agreed = 0;
            if (n >= 0) agreed += agreement(runs[n], DigitRun::number);
            if (c >= 0) agreed += agreement(runs[c], DigitRun::check);
            // Two runs: the first is the number. One: a check, as a lone two-digit word was.
            const bool inOrder = filled == 2 ? n < c : c >= 0;
            if (filled > bestFilled || (filled == bestFilled && agreed > bestAgreed) ||
                (filled == bestFilled && agreed == bestAgreed && inOrder && !bestInOrder)) {
                best = {n, c};
                bestFilled = filled;
                bestAgreed = agreed;
                bestInOrder = inOrder;
            }
        }
    }
    return best;
}

}  // namespace

ReceivedExchange parseExchange(std::string_view line, const ContestRules& rules) {
    const std::string marker(notFoundMarker);
    ReceivedExchange exchange{marker, marker, marker, marker, marker};
    bool precedenceFilled = false, callsignFilled = false, sectionFilled = false;

    auto offerLetters = [&](std::string_view token) {
        if (!precedenceFilled && isPrecedenceToken(token, rules)) {
            exchange.precedence = upperCased(token);
            precedenceFilled = true;
        } else if (!callsignFilled && isCallsignToken(token, rules)) {
            exchange.callsign = upperCased(token);
            callsignFilled = true;
        } else if (!sectionFilled && isSectionToken(token)) {
            exchange.section = upperCased(token);
            sectionFilled = true;
        }
    };

    std::vector<std::string_view> tokens;
    for (std::size_t pos = 0; tokens.size() < kMaxTokens;) {
        pos = line.find_first_not_of(" \t", pos);
        if (pos == line.npos) break;
        std::size_t end = line.find_first_of(" \t", pos);
        if (end == line.npos) end = line.size();
        tokens.push_back(line.substr(pos, end - pos));
        pos = end;
    }

    // Digits are the number or the check; which is told by their places, as the exchange is
    // sent (NR, precedence, call, check, section), and the letters go to their fields by form.
    std::vector<DigitRun> runs;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string_view token = tokens[i];
        if (allDigits(token)) {
            DigitRun run{token};
            const std::string_view next = i + 1 < tokens.size() ? tokens[i + 1] : "";
            if (startsWithPrecedence(next, rules))
                run.hint = DigitRun::number;
            else if (isCheckToken(token) && isSectionToken(next))
                run.hint = DigitRun::check;
            runs.push_back(run);
            continue;
        }
        if (isPrecedenceToken(token, rules) || isCallsignToken(token, rules) ||
            isSectionToken(token)) {
            offerLetters(token);
            continue;
        }
        const JoinedToken pieces = splitJoinedToken(token, rules);
        if (!pieces.number.empty()) runs.push_back({pieces.number, DigitRun::number});
        if (!pieces.precedence.empty()) offerLetters(pieces.precedence);
        if (!pieces.check.empty()) runs.push_back({pieces.check, DigitRun::check});
        if (!pieces.section.empty()) offerLetters(pieces.section);
    }

    const auto [number, check] = chooseNumberAndCheck(runs);
    if (number >= 0) {
        const std::string_view digits = runs[number].digits;
        // The record holds four characters; a longer form would lose its last digits.
        exchange.number = digits.size() > 4 ? loggedNumber(digits) : std::string(digits);
    }
    if (check >= 0) exchange.check = std::string(runs[check].digits);
    return exchange;
}

bool numberAcceptable(std::string_view number) { return valueAtMost9999(number); }

bool callsignAcceptable(std::string_view callsign) {
    return !callsign.empty() &&
           std::string_view("WKVNAC").find(callsign.front()) != std::string_view::npos &&
           countDigits(callsign) >= 1;
}

bool operatorCallAcceptable(std::string_view call) {
    if (call.size() < 3 || call.size() > 10 || call.front() == '/' || call.back() == '/')
        return false;
    bool letter = false, digit = false;
    for (char c : call) {
        letter = letter || (c >= 'A' && c <= 'Z');
        digit = digit || (c >= '0' && c <= '9');
        if (!(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9') && c != '/') return false;
    }
    return letter && digit;
}

bool checkAcceptable(std::string_view check) { return isCheckToken(check); }

std::string loggedNumber(std::string_view number) {
    std::string digits(significantDigits(number));
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return digits;
}

}  // namespace logvane
