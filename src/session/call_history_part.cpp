#include "session/call_history_part.h"

#include "console/messages.h"

namespace logvane {

CallHistoryPart::CallHistoryPart(ConsoleServices& console,
                                 std::shared_ptr<const CallHistory> history, std::size_t badLines,
                                 bool fill)
    : console_(console), history_(std::move(history)), badLines_(badLines), fill_(fill) {}

void CallHistoryPart::start() {
    if (badLines_ == 0) return;
    const std::string text = "Call history: " + std::to_string(badLines_) +
                             (badLines_ == 1 ? " line" : " lines") + " could not be read";
    flashMessage(console_, text, 2000);
}

}  // namespace logvane
