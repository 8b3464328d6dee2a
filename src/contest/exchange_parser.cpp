#include "contest/exchange_parser.h"

#include <algorithm>
#include <array>

namespace logvane {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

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

JoinedToken splitJoinedToken(std::string_view token) {
    JoinedToken pieces;
    // Of the field tests only the call sign's can take a joined form, through a "/".
    if (isCallsignToken(token)) return pieces;
    std::size_t digits = 0;
    while (digits < token.size() && isDigit(token[digits])) ++digits;
    std::string_view rest = token.substr(digits);
    if (digits == 2 && isSectionToken(rest)) {
        pieces.check = token.substr(0, 2);
        pieces.section = rest;
        return pieces;
    }
    if (digits > 4 || rest.empty() || !isPrecedenceToken(rest.substr(0, 1))) return {};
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

bool isPrecedenceToken(std::string_view token) {
    return token == "A" || token == "B" || token == "Q";
}

bool isCheckToken(std::string_view token) { return token.size() == 2 && allDigits(token); }

bool isNumberToken(std::string_view token) { return valueAtMost9999(token); }

bool isCallsignToken(std::string_view token) {
    if (token.size() < 4 || token.size() > 10) return false;
    if (std::string_view("ACVWNK").find(token.front()) == std::string_view::npos) return false;
    return hasSlash(token) ? countDigits(token) == 2 : countDigits(token) <= 1;
}

bool isSectionToken(std::string_view token) {
    const std::size_t longest = hasSlash(token) ? 6 : 3;
    if (token.size() < 2 || token.size() > longest) return false;
    return std::all_of(token.begin(), token.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || c == '/'; });
}

ReceivedExchange parseExchange(std::string_view line) {
    const std::string marker(notFoundMarker);
    ReceivedExchange exchange{marker, marker, marker, marker, marker};
    std::array<bool, 5> filled{};  // precedence, check, number, callsign, section

    auto offer = [&](std::string_view token) {
        if (!filled[0] && isPrecedenceToken(token)) {
            exchange.precedence = upperCased(token);
            filled[0] = true;
        } else if (!filled[1] && isCheckToken(token)) {
            exchange.check = std::string(token);
            filled[1] = true;
        } else if (!filled[2] && isNumberToken(token)) {
            // The record holds four characters; a longer form would lose its last digits.
            exchange.number = token.size() > 4 ? loggedNumber(token) : std::string(token);
            filled[2] = true;
        } else if (!filled[3] && isCallsignToken(token)) {
            exchange.callsign = upperCased(token);
            filled[3] = true;
        } else if (!filled[4] && isSectionToken(token)) {
            exchange.section = upperCased(token);
            filled[4] = true;
        } else {
            return false;
        }
        return true;
    };

    auto offerJoined = [&](const JoinedToken& pieces) {
        if (!pieces.number.empty()) {
            if (!filled[2]) {
                exchange.number = std::string(pieces.number);
                filled[2] = true;
            } else {
                offer(pieces.number);
            }
        }
        for (std::string_view piece : {pieces.precedence, pieces.check, pieces.section})
            if (!piece.empty()) offer(piece);
    };

    std::size_t tokens = 0;
    std::size_t pos = 0;
    while (tokens < kMaxTokens) {
        pos = line.find_first_not_of(" \t", pos);
        if (pos == line.npos) break;
        std::size_t end = line.find_first_of(" \t", pos);
        if (end == line.npos) end = line.size();
        const std::string_view token = line.substr(pos, end - pos);
        if (!offer(token)) offerJoined(splitJoinedToken(token));
        ++tokens;
        pos = end;
    }
    return exchange;
}

bool numberAcceptable(std::string_view number) { return valueAtMost9999(number); }

bool precedenceAcceptable(std::string_view precedence) { return isPrecedenceToken(precedence); }

bool callsignAcceptable(std::string_view callsign) {
    return !callsign.empty() &&
           std::string_view("WKVNAC").find(callsign.front()) != std::string_view::npos &&
           countDigits(callsign) >= 1;
}

bool checkAcceptable(std::string_view check) { return isCheckToken(check); }

std::string loggedNumber(std::string_view number) {
    std::string digits(significantDigits(number));
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return digits;
}

}  // namespace logvane
