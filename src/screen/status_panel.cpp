#include "screen/status_panel.h"

#include <charconv>
#include <cmath>

#include "contest/scoring.h"

namespace logvane {
namespace {

constexpr int kCounterColumn = 71;
constexpr std::size_t kCounterWidth = 7;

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

}  // namespace logvane
