/*
 * Reads the system's real-time clock for local time and UTC offset, and its monotonic clock for
 * milliseconds that setting the time does not make jump.
 */
#include "console/backends/system_clock.h"

#include <chrono>
#include <ctime>

namespace logvane {

LocalDateTime SystemClock::localNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    localtime_r(&ts.tv_sec, &tm);
    return {tm.tm_year + 1900,
            tm.tm_mon + 1,
            tm.tm_mday,
            tm.tm_hour,
            tm.tm_min,
            tm.tm_sec,
            static_cast<int>(ts.tv_nsec / 1000000)};
}

std::int64_t SystemClock::monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::optional<int> SystemClock::utcOffsetMinutes() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    if (!localtime_r(&ts.tv_sec, &tm)) return std::nullopt;
    // tm_gmtoff counts seconds east of UTC, so the sign is turned: 7200 gives -120, and -18000
    // gives 300.
    return static_cast<int>(-tm.tm_gmtoff / 60);
}

}  // namespace logvane
