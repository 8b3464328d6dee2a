#pragma once
// Calendar arithmetic on date-and-time values, done as if they were UTC (no time zone, no
// daylight saving), so adding minutes always moves across midnight, month and year ends.

#include <cstdint>

#include "console/platform.h"

namespace logvane {

// Milliseconds since 1970-01-01 00:00 of the given date and time.
std::int64_t toEpochMs(const LocalDateTime& t);
// The date and time that many milliseconds after 1970-01-01 00:00.
LocalDateTime fromEpochMs(std::int64_t ms);

}  // namespace logvane
