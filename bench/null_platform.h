#pragma once
// A platform that shows nothing and never waits, so that a benchmark measures the program's own
// work and not a terminal's.

#include "console/console_services.h"

namespace logvane {

class NullPlatform : public Terminal, public Clock, public Speaker, public Printer {
  public:
    void present(const ScreenModel&) override {}
    std::optional<Key> readKey(std::chrono::milliseconds) override { return std::nullopt; }
    void bell() override {}
    LocalDateTime localNow() override { return {}; }
    std::int64_t monotonicMs() override { return 0; }
    void play(std::string_view, const std::vector<Note>&) override {}
    void beep() override {}
    std::optional<IoError> printLine(std::string_view) override { return std::nullopt; }

    // Console services over this platform.
    ConsoleServices console{*this, *this, *this, *this};
};

}  // namespace logvane
