#pragma once
// Where a radio's frequency lies among the contest bands, and how it is written on screen.

#include <cstdint>
#include <string>
#include <string_view>

namespace logvane {

// The edges of each contest band in Hz, both counted in, in the sequence of kBandTable.
struct BandEdges {
    std::int64_t lowHz, highHz;
};
extern const BandEdges kContestBandEdges[6];

// Index in kBandTable of the contest band holding `hz`, or -1 outside every one.
int bandForFrequency(std::int64_t hz);

// The contest mode of a radio's mode name: "CW" for CW and CWR, "PH" for USB, LSB, AM and FM
// (in any case); empty for any other (data modes, an unknown or empty name).
std::string contestModeOf(std::string_view radioMode);

// The frequency in kHz with one decimal, rounded to 100 Hz: 14025300 -> "14025.3".
std::string kilohertzText(std::int64_t hz);

}  // namespace logvane
