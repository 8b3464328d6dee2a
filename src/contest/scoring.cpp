/*
 * Computes the score, looks calls up in the log and puts commas into numbers. The log is only read
 * here, and recomputeScore takes the counts in the state as they stand, so they must be current
 * before it runs.
 */
#include "contest/scoring.h"

#include "console/messages.h"
#include "contest/exchange_parser.h"

namespace logvane {

std::string groupDigits(std::string_view digits) {
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: in "1234567" at
        // i = 1 (6 left) and i = 4 (3 left). Without the i != 0 test "123" would become ",123".
        if (i != 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

bool isDuplicate(std::string_view callsign, const QsoLog& log) {
    return log.containsCall(trimView(callsign));
}

void checkNeeded(ConsoleServices& console, const std::string& typed, const QsoLog& log,
                 const ContestRules& rules) {
    // The call may stand anywhere in a half-typed exchange ("99 B K1ABC").
    const std::string call = parseExchange(typed, rules).callsign;
    const std::string& checked = call == notFoundMarker ? typed : call;
    flashMessage(console, log.containsCall(checked) ? "DUPE" : "NEEDED",
                 std::chrono::milliseconds(500));
}

void recomputeScore(ContestState& state) {
    state.score =
        static_cast<double>(state.multiplierCount) * static_cast<double>(state.validQsoCount) * 2.0;
}

std::string groupThousands(long long value) {
    // Negated as unsigned, because -value would overflow for the lowest long long.
    const unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                                   : static_cast<unsigned long long>(value);
    return (value < 0 ? "-" : "") + groupDigits(std::to_string(magnitude));
}

}  // namespace logvane
