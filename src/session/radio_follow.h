#pragma once
// The band follows the radio: the radio's readings reach the program at step boundaries, row 1
// shows them, and a move of the radio to another contest band changes the active band as F5
// does, through the Radio event (held by a commit, so the change comes after it).

#include <cstdint>
#include <optional>
#include <string>

#include "console/console_services.h"
#include "console/radio.h"
#include "contest/log_model.h"

namespace logvane {

// What a contact committed now carries in the frequency file.
struct RadioFrequency {
    std::int64_t hz = 0;
    std::string mode;
};

class RadioFollower {
  public:
    // Installs the step source, the wake descriptor and the Radio event's handler (not yet
    // enabled).
    RadioFollower(ConsoleServices& console, Radio& radio, ContestState& state);

    // The band name the radio is on, for the band question: waits (at most 1.5 s, keys typed
    // meanwhile kept) for the first attempt to reach it; nullopt off the contest bands or
    // without an answer.
    std::optional<std::string> startingBandName();
    // The main screen is up: row 1 shows the radio and the band follows it from now on.
    void start();
    // The main screen is gone; nothing more is drawn or changed.
    void stop();
    // The frequency and mode of the radio now, or nullopt when it is not answering.
    std::optional<RadioFrequency> frequencyNow() const;
    // The radio's frequency while it answers on a contest band: the band is the radio's then,
    // and F5 is refused. nullopt without an answer or off the contest bands.
    std::optional<std::int64_t> contestBandHz() const;

  private:
    void takeNews();
    void followBand();

    ConsoleServices& console_;
    Radio& radio_;
    ContestState& state_;
    RadioReading reading_;
    bool live_ = false;
    bool drawn_ = false;
    int radioBand_ = -1;   // the contest band the radio was last seen on
    int wantedBand_ = -1;  // where the pending Radio event takes the active band
};

}  // namespace logvane
