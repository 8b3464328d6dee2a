#pragma once
#include "console/platform.h"

namespace logvane {

// The machine's local time and monotonic clock.
class SystemClock : public Clock {
  public:
    LocalDateTime localNow() override;
    std::int64_t monotonicMs() override;
    std::optional<int> utcOffsetMinutes() override;
};

}  // namespace logvane
