#pragma once
#include "console/platform.h"

namespace logvane {

// The speaker of a muted run: every tone and alert is silence, and returns at once.
class SilentSpeaker : public Speaker {
  public:
    void play(std::string_view, const std::vector<Note>&) override {}
    void beep() override {}
};

}  // namespace logvane
