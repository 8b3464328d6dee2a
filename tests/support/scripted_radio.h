#pragma once
// A radio moved by the test: readings that take effect at given moments of the manual clock,
// and requests recorded and answered at once.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/radio.h"
#include "support/test_platform.h"

namespace logvane::testing {

class ScriptedRadio : public Radio {
  public:
    explicit ScriptedRadio(ManualClock& clock) : clock_(clock) {}
    // From monotonic time `atMs` on the radio answers on `hz` in `mode`.
    void tuneAt(std::int64_t atMs, std::int64_t hz, std::string mode = "CW");
    // From `atMs` on the radio does not answer (the last frequency stays known).
    void silentAt(std::int64_t atMs);
    // Tunes from now on.
    void tune(std::int64_t hz, std::string mode = "CW") { tuneAt(clock_.monotonicMs(), hz, mode); }

    RadioReading latest() override;
    std::uint64_t request(RadioRequest request) override;

    // Called at the start of every latest(), so a test can move the radio at a chosen step.
    std::function<void()> onRead;
    std::vector<RadioRequest> requests;           // every request, in order
    std::optional<std::string> failRequestsWith;  // when set, every request fails so
    int reads = 0;                                // calls of latest()

  private:
    struct Step {
        bool answers = true;
        std::int64_t hz = 0;
        std::string mode;
    };
    ManualClock& clock_;
    std::multimap<std::int64_t, Step> steps_;
    RadioReading requestState_;
};

}  // namespace logvane::testing
