#pragma once
// Tones through the sound card (ALSA's default device), or the terminal bell without one.

#include <memory>

#include "console/platform.h"

namespace logvane {

class AlsaSpeaker : public Speaker {
  public:
    enum class Wave { Square, Sine };

    // Opens the default playback device for the whole run. When the build has no ALSA or no
    // device opens, every tone string and alert rings `bell` once instead.
    explicit AlsaSpeaker(Terminal& bell, Wave wave = Wave::Square);
    ~AlsaSpeaker() override;
    AlsaSpeaker(const AlsaSpeaker&) = delete;
    AlsaSpeaker& operator=(const AlsaSpeaker&) = delete;

    // Returns when the notes have sounded (the device has played them out).
    void play(std::string_view toneString, const std::vector<Note>& notes) override;
    // 800 Hz for a quarter of a second.
    void beep() override;
    // False when sound falls back to the bell.
    bool hasDevice() const;

  private:
    struct Device;
    Terminal& bell_;
    Wave wave_;
    std::unique_ptr<Device> device_;
};

}  // namespace logvane
