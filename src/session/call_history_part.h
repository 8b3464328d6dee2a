#pragma once
// The call history as a part of the entry: says at the start what could not be read of the
// file, shows on row 15 what the history knows of the call being typed, and at Enter offers
// the check and section that the line lacks.

#include <cstddef>
#include <memory>
#include <string>

#include "console/console_services.h"
#include "contest/call_history.h"
#include "contest/log_model.h"

namespace logvane {

class CallHistoryPart {
  public:
    CallHistoryPart(ConsoleServices& console, std::shared_ptr<const CallHistory> history,
                    std::size_t badLines, bool fill);

    // Once the main screen is up: the count of the file's lines that were left out, if any.
    void start();

    const CallHistory& history() const { return *history_; }

  private:
    ConsoleServices& console_;
    std::shared_ptr<const CallHistory> history_;
    std::size_t badLines_;
    bool fill_;
};

}  // namespace logvane
