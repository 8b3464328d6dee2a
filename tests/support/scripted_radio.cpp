/*
 * Replays a timeline of radio states against the manual clock and settles each request the moment
 * it is made, so the next reading already shows its outcome.
 */
#include "support/scripted_radio.h"

namespace logvane::testing {

void ScriptedRadio::tuneAt(std::int64_t atMs, std::int64_t hz, std::string mode) {
    steps_.emplace(atMs, Step{true, hz, std::move(mode)});
}

void ScriptedRadio::silentAt(std::int64_t atMs) { steps_.emplace(atMs, Step{false, 0, {}}); }

RadioReading ScriptedRadio::latest() {
    ++reads;
    if (onRead) onRead();
    RadioReading reading = requestState_;
    reading.attempted = true;
    const std::int64_t now = clock_.monotonicMs();
    // Steps due by now apply in time order, those of equal time in the order added, so the last
    // one wins. A silent step clears only connected and keeps the earlier frequency and mode.
    for (auto it = steps_.begin(); it != steps_.end() && it->first <= now; ++it) {
        reading.connected = it->second.answers;
        if (it->second.answers) {
            reading.frequencyHz = it->second.hz;
            reading.mode = it->second.mode;
        }
    }
    return reading;
}

std::uint64_t ScriptedRadio::request(RadioRequest request) {
    requests.push_back(std::move(request));
    const std::uint64_t ticket = requests.size();
    requestState_.requestsDone = ticket;
    if (failRequestsWith) {
        requestState_.failedRequest = ticket;
        requestState_.requestError = *failRequestsWith;
    }
    return ticket;
}

}  // namespace logvane::testing
