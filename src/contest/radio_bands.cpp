/*
 * Turns a radio's frequency and mode name into the contest's band index, mode and display text,
 * through independent functions that keep no state.
 */
#include "contest/radio_bands.h"

#include <cstdio>

namespace logvane {

const BandEdges kContestBandEdges[6] = {
    {1'800'000, 2'000'000},   {3'500'000, 4'000'000},   {7'000'000, 7'300'000},
    {14'000'000, 14'350'000}, {21'000'000, 21'450'000}, {28'000'000, 29'700'000},
};

int bandForFrequency(std::int64_t hz) {
    for (int i = 0; i < 6; ++i)
        if (hz >= kContestBandEdges[i].lowHz && hz <= kContestBandEdges[i].highHz) return i;
    return -1;
}

std::string contestModeOf(std::string_view radioMode) {
    std::string upper;
    for (char c : radioMode) upper += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    if (upper == "CW" || upper == "CWR") return "CW";
    if (upper == "USB" || upper == "LSB" || upper == "AM" || upper == "FM") return "PH";
    return "";
}

std::string kilohertzText(std::int64_t hz) {
    // A negative value would put a second minus sign after the point, since the remainder is
    // negative too.
    if (hz < 0) hz = 0;
    // Adding 50 before the division rounds half up: 14025360 gives 140254 tenths, shown as
    // 14025.4.
    const long long tenths = (static_cast<long long>(hz) + 50) / 100;
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%lld", tenths / 10, tenths % 10);
    return text;
}

}  // namespace logvane
