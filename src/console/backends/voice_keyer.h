#pragma once
// Recorded voice messages: a WAV file per key, read at start-up with libsndfile and played
// through an ALSA device on the keyer's thread, with push-to-talk around each one.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "console/backends/keyer_thread.h"

namespace logvane {

class VoiceKeyer : public ThreadedKeyer {
  public:
    // The longest recording taken, in seconds of sound.
    static constexpr int kLongestSeconds = 5 * 60;

    // Reads every file of `recordings` (key name to path); throws std::runtime_error naming the
    // key, the file and the reason when one cannot be read, is not a regular file (a FIFO is
    // never opened) or holds more than kLongestSeconds of sound (judged before it is read).
    // `device` is the ALSA device
    // ("default"); when it cannot be opened every message is refused. `ptt`, when set, is
    // called with true before a message plays and false after it, on the keyer's thread.
    VoiceKeyer(const std::map<std::string, std::string>& recordings, std::string device,
               std::function<void(bool)> ptt = {});
    ~VoiceKeyer() override;
    bool sendsMorse() const override { return false; }
    // Why the device cannot be used (empty when it can).
    const std::string& deviceProblem() const { return deviceProblem_; }

    struct Recording {
        int rate = 0;
        int channels = 0;
        std::vector<short> samples;  // interleaved
    };

  private:
    void run() override;
    std::optional<std::string> refusal(const Transmission& message) override;
    // Plays one recording; returns the command that stopped it early, if any.
    std::optional<Command> play(const Recording& recording);

    std::map<std::string, Recording> recordings_;
    std::string device_;
    std::string deviceProblem_;
    std::function<void(bool)> ptt_;
};

}  // namespace logvane
