#pragma once
// The received exchange from one typed line: tokens recognised by their form alone, and the
// tests that decide whether each field of the exchange can be logged.

#include <string>
#include <string_view>

#include "contest/log_model.h"
#include "contest/rules.h"

namespace logvane {

// What a field holds when the line did not supply it; it fails every field test.
constexpr std::string_view notFoundMarker = "Invalid Data! ";

// True when every character is a blank (also for an empty text).
bool isBlankLine(std::string_view text);
// True when the text contains "/".
bool hasSlash(std::string_view text);
// Number of characters "0" to "9".
int countDigits(std::string_view text);

// Exactly one of the rules' precedences: "A", "B" or "Q" under the 1990 rules.
bool isPrecedenceToken(std::string_view token, const ContestRules& rules);
// Exactly two digits.
bool isCheckToken(std::string_view token);
// Only digits, at least one, value at most 9999 (leading zeros allowed).
bool isNumberToken(std::string_view token);
// 4 to 10 characters starting with one of A C V W N K; at most one digit, or exactly two
// when it holds a "/" (the 1990 test).
bool is1990CallShape(std::string_view token);
// Today's shape: 3 to 10 characters starting with one of A C K N V W, one to three digits,
// letters and digits only, and at most one "/" followed by a suffix of one to four letters or
// digits (K2N, W100AW, W1PHD/M, KJ5SA/QRP, K1ABC/4, VE3ABC/VE3).
bool isTodaysCallShape(std::string_view token);
// The call test of the rules: the 1990 one, or today's shape except a joined precedence,
// check and section ("A72CT"), which the parser takes apart.
bool isCallsignToken(std::string_view token, const ContestRules& rules);
// 2 or more letters (and "/"), no digit; at most 3 long, or 6 when it holds a "/".
bool isSectionToken(std::string_view token);

// The pieces of a token typed without its blanks, as other loggers allow: "123A" (number and
// precedence), "72CT" (check and section), "A72CT" and "123A72CT". Pieces the form lacks are
// empty; all four are empty for any other form and for a token that a field test accepts
// whole ("A72/CT" is a call sign), so such a token is never cut up.
struct JoinedToken {
    std::string_view number, precedence, check, section;
};
JoinedToken splitJoinedToken(std::string_view token, const ContestRules& rules);

// Splits the line at blanks and TABs (five tokens at most, the rest ignored). The precedence,
// call sign and section each take the first token of their form (a joined token gives its
// pieces, as if typed apart; it counts as one token). Tokens of digits are the number or the
// check, told apart by their places as the exchange is sent. Digits right before a precedence
// (or joined to one) are the number, and while they are there no other digits become the
// number: when they are not a number's form the number is left unfilled. Two digits right
// before a section (or joined to one) are in the check's place. Of two runs that could both be
// the check, the one in the check's place is taken, then the first after the number, then the
// first on the line. Without digits in the number's place: the choice that fills both fields,
// then the one that agrees with more places, then the first run as the number; a lone
// two-digit run is the check. Unfilled fields keep notFoundMarker. A number written with more
// than four digits is stored as its four-digit value ("00123" -> "0123"). The rules say which
// letters are precedences and which shapes are call signs.
ReceivedExchange parseExchange(std::string_view line, const ContestRules& rules);

// Field tests of the re-prompts: a field that fails is asked for again.
// Digits only (no blank), at least one, value at most 9999.
bool numberAcceptable(std::string_view number);
// Starts with one of W K V N A C and holds at least one digit.
bool callsignAcceptable(std::string_view callsign);
// An operator's call sign, upper-cased: 3 to 10 letters, digits and "/", a letter and a digit
// among them, no "/" at either end; any country's (a guest operator's too).
bool operatorCallAcceptable(std::string_view call);
// Why a text is not one, after the text: "is no call sign: ...".
inline constexpr const char* kOperatorCallNeeds =
    "is no call sign: 3 to 10 letters, digits and \"/\", with a letter and a digit";
// Exactly two digits.
bool checkAcceptable(std::string_view check);

// An acceptable number as it is logged: its value in at least four digits ("12" -> "0012",
// "00123" -> "0123").
std::string loggedNumber(std::string_view number);

}  // namespace logvane
