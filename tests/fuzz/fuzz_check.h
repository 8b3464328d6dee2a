#pragma once
// What every fuzz target shares: a failed property aborts, so that libFuzzer keeps the input.

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace logvane::fuzz {

// Aborts with `what` when `ok` is false; assert() would vanish in a release build.
inline void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

inline std::string_view asText(const unsigned char* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace logvane::fuzz
