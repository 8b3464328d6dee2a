/*
 * Pins down how a radio's raw readings become contest terms, from hertz to a band index (-1 off
 * the bands) or kilohertz text, and from mode names to CW, PH or an empty string.
 */
#include "contest/radio_bands.h"

#include <gtest/gtest.h>

namespace logvane {
namespace {

struct EdgeCase {
    std::int64_t hz;
    int band;  // index in kBandTable, -1 off the contest bands
};

class BandForFrequency : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(BandForFrequency, CountsBothEdgesIn) {
    EXPECT_EQ(bandForFrequency(GetParam().hz), GetParam().band) << GetParam().hz;
}

// Each band is tried one hertz below, on both edges and one hertz above, so a < in place of <=
// fails at 2'000'000. Test names are built from hz and have to be unique, so a frequency can be
// listed only once.
INSTANTIATE_TEST_SUITE_P(
    Edges, BandForFrequency,
    ::testing::Values(EdgeCase{1'799'999, -1}, EdgeCase{1'800'000, 0}, EdgeCase{2'000'000, 0},
                      EdgeCase{2'000'001, -1}, EdgeCase{3'499'999, -1}, EdgeCase{3'500'000, 1},
                      EdgeCase{4'000'000, 1}, EdgeCase{4'000'001, -1}, EdgeCase{6'999'999, -1},
                      EdgeCase{7'000'000, 2}, EdgeCase{7'300'000, 2}, EdgeCase{7'300'001, -1},
                      EdgeCase{10'125'000, -1}, EdgeCase{13'999'999, -1}, EdgeCase{14'000'000, 3},
                      EdgeCase{14'350'000, 3}, EdgeCase{14'350'001, -1}, EdgeCase{20'999'999, -1},
                      EdgeCase{21'000'000, 4}, EdgeCase{21'450'000, 4}, EdgeCase{21'450'001, -1},
                      EdgeCase{27'999'999, -1}, EdgeCase{28'000'000, 5}, EdgeCase{29'700'000, 5},
                      EdgeCase{29'700'001, -1}, EdgeCase{145'000'000, -1}, EdgeCase{0, -1}),
    [](const ::testing::TestParamInfo<EdgeCase>& p) { return "hz_" + std::to_string(p.param.hz); });

// 7'025'049 falls just short of half a step and 7'025'050 reaches it; 7'029'960 carries into the
// whole kilohertz.
TEST(KilohertzText, OneDecimalRoundedTo100Hz) {
    EXPECT_EQ(kilohertzText(14'025'300), "14025.3");
    EXPECT_EQ(kilohertzText(145'000'000), "145000.0");
    EXPECT_EQ(kilohertzText(7'025'049), "7025.0");
    EXPECT_EQ(kilohertzText(7'025'050), "7025.1");
    EXPECT_EQ(kilohertzText(7'029'960), "7030.0");
    EXPECT_EQ(kilohertzText(0), "0.0");
}

TEST(ContestMode, OfTheRadiosModeNames) {
    for (const char* cw : {"CW", "CWR", "cw"}) EXPECT_EQ(contestModeOf(cw), "CW") << cw;
    for (const char* phone : {"USB", "LSB", "AM", "FM", "usb"})
        EXPECT_EQ(contestModeOf(phone), "PH") << phone;
    // The whole name decides: CWX is not CW and PKTUSB is not USB.
    for (const char* other : {"", "RTTY", "PKTUSB", "CWX"})
        EXPECT_EQ(contestModeOf(other), "") << other;
}

}  // namespace
}  // namespace logvane
