#pragma once
#include "console/platform.h"

namespace logvane {

// The speaker of a muted run: every tone is silence and returns at once, but the alert and the
// tones that mark a refusal or an error flash the screen, where the terminal can, so that a
// refusal is never invisible.
class SilentSpeaker : public Speaker {
  public:
    explicit SilentSpeaker(Terminal* visible = nullptr) : visible_(visible) {}
    void play(std::string_view, const std::vector<Note>&) override {}
    void refuse(std::string_view, const std::vector<Note>&) override { beep(); }
    void beep() override {
        if (visible_) visible_->flash();
    }

  private:
    Terminal* visible_;
};

}  // namespace logvane
