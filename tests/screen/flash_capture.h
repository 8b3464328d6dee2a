#pragma once
// Watches the message line while a flash is on screen: it is blanked again before the
// drawing call returns, so tests read it at the presents made during the wait.

#include <string>

#include "support/test_platform.h"

namespace logvane::testing {

struct FlashCapture {
    explicit FlashCapture(ScriptedConsole& sc) {
        sc.terminal.onPresent = [this](const ScreenModel& screen) {
            const std::string row = screen.rowText(13);
            const std::size_t first = row.find_first_not_of(' ');
            if (first == std::string::npos) return;
            column = static_cast<int>(first) + 1;
            text = row.substr(first, row.find_last_not_of(' ') - first + 1);
            colour = screen.colour(13, column);
        };
    }
    int column = 0;  // 0 when nothing was ever shown
    std::string text;
    int colour = 0;
};

}  // namespace logvane::testing
