/*
 * Copies the radio's latest reading at each step and, while live, redraws row 1 on a change and
 * raises the Radio event for a new contest band. The event's handler, not the step, changes the
 * active band; wantedBand_ carries the target between them. The const queries answer from the
 * stored reading.
 */
#include "session/radio_follow.h"

#include "contest/radio_bands.h"
#include "screen/band_change.h"
#include "screen/radio_cells.h"

namespace logvane {
namespace {

// Long enough for a rigctld on the network to answer, short enough not to be noticed.
constexpr std::int64_t kFirstAnswerWaitMs = 1500;

bool sameCells(const RadioReading& a, const RadioReading& b) {
    return a.attempted == b.attempted && a.connected == b.connected &&
           a.frequencyHz == b.frequencyHz && a.mode == b.mode;
}

}  // namespace

RadioFollower::RadioFollower(ConsoleServices& console, Radio& radio, ContestState& state)
    : console_(console), radio_(radio), state_(state) {
    console_.addStepSource([this] { takeNews(); });
    if (radio_.wakeDescriptor() >= 0) console_.watchWakeDescriptor(radio_.wakeDescriptor());
    console_.onKey(Event::Radio, [this] { followBand(); });
}

// Before start() and after stop() this still refreshes reading_, on which startingBandName() and
// the queries depend, but draws and raises nothing.
void RadioFollower::takeNews() {
    const RadioReading reading = radio_.latest();
    const bool changed = !sameCells(reading, reading_);
    reading_ = reading;
    if (!live_) return;
    if (changed || !drawn_) {
        showRadioCells(console_, reading_);
        drawn_ = true;
    }
    if (!reading_.connected) return;
    const int band = bandForFrequency(reading_.frequencyHz);
    // radioBand_ survives gaps: leaving the contest bands or losing the radio, then coming back to
    // the same band, raises no event.
    if (band < 0 || band == radioBand_) return;
    radioBand_ = band;
    wantedBand_ = band;
    console_.events().raise(Event::Radio);
}

void RadioFollower::followBand() {
    // Two moves before the handler runs leave just the later band here; -1 means none is pending.
    const int band = wantedBand_;
    wantedBand_ = -1;
    if (band < 0 || state_.activeBand == kBandTable[band].mhz) return;
    changeBandTo(console_, state_, band);
}

std::optional<std::string> RadioFollower::startingBandName() {
    const std::int64_t end = console_.monotonicMs() + kFirstAnswerWaitMs;
    takeNews();
    // Tests attempted, not connected, so a radio tried without success does not use up the whole
    // wait.
    while (!reading_.attempted && console_.monotonicMs() < end) {
        console_.wait(std::chrono::milliseconds(50));
        takeNews();
    }
    if (!reading_.connected) return std::nullopt;
    const int band = bandForFrequency(reading_.frequencyHz);
    if (band < 0) return std::nullopt;
    return std::string(kBandTable[band].name);
}

void RadioFollower::start() {
    takeNews();
    // Forgetting the band makes the second takeNews() treat the radio's present one as a move.
    radioBand_ = -1;
    live_ = true;
    drawn_ = false;
    console_.enableKey(Event::Radio);
    // A band answered at the question other than the radio's gives way to the radio's, since
    // F5 cannot change it while the radio answers.
    takeNews();
}

void RadioFollower::stop() {
    live_ = false;
    console_.disableKey(Event::Radio);
}

std::optional<std::int64_t> RadioFollower::contestBandHz() const {
    if (!reading_.connected || bandForFrequency(reading_.frequencyHz) < 0) return std::nullopt;
    return reading_.frequencyHz;
}

std::optional<RadioFrequency> RadioFollower::frequencyNow() const {
    if (!reading_.connected) return std::nullopt;
    return RadioFrequency{reading_.frequencyHz, reading_.mode};
}

}  // namespace logvane
