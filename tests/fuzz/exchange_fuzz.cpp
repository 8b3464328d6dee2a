// The exchange parser on any line: each of the five fields is the marker or a token of its form.
#include "contest/exchange_parser.h"
#include "fuzz_check.h"

using namespace logvane;

// The same bytes are parsed under both rule sets, because the allowed precedences and the call
// sign shape depend on the rules. Number, check and section are tested on the 1990 result alone.
extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const ReceivedExchange e = parseExchange(fuzz::asText(data, size), kRules1990);
    // The form is a plain function pointer with one argument, so a check that also needs the rules
    // is wrapped in a lambda. Such a lambda must capture nothing, or it no longer converts to the
    // pointer.
    auto field = [](const std::string& value, bool (*form)(std::string_view), const char* what) {
        fuzz::require(value == notFoundMarker || form(value), what);
    };
    field(e.number, isNumberToken, "number is the marker or a number token");
    field(
        e.precedence, [](std::string_view t) { return isPrecedenceToken(t, kRules1990); },
        "precedence is the marker or A, B, Q");
    field(
        e.callsign, [](std::string_view t) { return isCallsignToken(t, kRules1990); },
        "call sign is the marker or a call sign token");
    field(e.check, isCheckToken, "check is the marker or two digits");
    field(e.section, isSectionToken, "section is the marker or a section token");
    // The marker stands for a field that was not found, so the digit limit applies to real numbers
    // only.
    if (e.number != notFoundMarker)
        fuzz::require(e.number.size() <= 4, "a number is kept in at most four digits");
    const ReceivedExchange today = parseExchange(fuzz::asText(data, size), kRulesCurrent);
    fuzz::require(
        today.precedence == notFoundMarker || isPrecedenceOf(kRulesCurrent, today.precedence),
        "under today's rules precedence is the marker or one of Q A B U M S");
    fuzz::require(
        today.callsign == notFoundMarker || isCallsignToken(today.callsign, kRulesCurrent),
        "under today's rules call sign is the marker or of today's call shape");
    return 0;
}
