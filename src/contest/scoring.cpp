#include "contest/scoring.h"

#include <charconv>
#include <cmath>

#include "console/messages.h"
#include "contest/exchange_parser.h"

namespace logvane {
namespace {

constexpr int kCounterColumn = 71;
constexpr std::size_t kCounterWidth = 7;

std::string groupDigits(std::string_view digits) {
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

// The plain decimal digits of a non-negative whole number held as a double.
std::string wholeDigits(double value) {
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::floor(std::fabs(value)),
                                   std::chars_format::fixed, 0);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("0");
}

// A counter that fits its seven columns: grouped (when allowed), plain, or scaled with a
// letter; never a cut number. Right-aligned.
std::string counterField(const std::string& digits, bool grouped) {
    std::string text = grouped ? groupDigits(digits) : digits;
    if (text.size() > kCounterWidth) text = digits;
    static constexpr const char* kUnits = "KMGTPEZYRQ";
    for (std::size_t unit = 0; text.size() > kCounterWidth && unit < 10; ++unit) {
        const std::size_t kept = digits.size() - 3 * (unit + 1);
        text = digits.substr(0, kept) + kUnits[unit];
    }
    if (text.size() > kCounterWidth) text = "*******";  // beyond every unit: plainly no value
    return std::string(kCounterWidth - text.size(), ' ') + text;
}

void writeCounter(ConsoleServices& console, int row, const std::string& field) {
    console.locate(row, kCounterColumn);
    console.setColor(15, 0);
    console.write(field);
    console.setColor(7, 0);
}

}  // namespace

bool isDuplicate(std::string_view callsign, const QsoLog& log) {
    return log.containsCall(trimView(callsign));
}

void checkNeeded(ConsoleServices& console, const std::string& typed, const QsoLog& log,
                 const ContestRules& rules) {
    // The call may stand anywhere in a half-typed exchange ("99 B K1ABC").
    const std::string call = parseExchange(typed, rules).callsign;
    const std::string& checked = call == notFoundMarker ? typed : call;
    flashMessage(console, log.containsCall(checked) ? "DUPE" : "NEEDED", 500);
}

void recomputeScore(ContestState& state) {
    state.score =
        static_cast<double>(state.multiplierCount) * static_cast<double>(state.validQsoCount) * 2.0;
}

void showMultiplierCount(ConsoleServices& console, const ContestState& state) {
    writeCounter(console, 6, counterField(std::to_string(state.multiplierCount), false));
}

void showValidQsoCount(ConsoleServices& console, const ContestState& state) {
    CursorGuard guard(console);
    writeCounter(console, 7, counterField(std::to_string(state.validQsoCount), true));
}

void showScore(ConsoleServices& console, const ContestState& state) {
    writeCounter(console, 8, counterField(wholeDigits(state.score), true));
}

std::string groupThousands(long long value) {
    const unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                                   : static_cast<unsigned long long>(value);
    return (value < 0 ? "-" : "") + groupDigits(std::to_string(magnitude));
}

}  // namespace logvane
