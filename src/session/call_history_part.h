#pragma once
// The call history as a part of the entry: says at the start what could not be read of the
// file, shows on row 15 what the history knows of the call being typed, and at Enter offers
// the check and section that the line lacks. It never types into the received line: the line
// holds only what the operator typed.

#include <cstddef>
#include <memory>
#include <string>

#include "console/console_services.h"
#include "contest/call_history.h"
#include "contest/log_model.h"
#include "contest/rules.h"
#include "session/run_logvane.h"

namespace logvane {

// What a history adds to a line at Enter: the fields the line lacks, each empty when not added.
struct HistoryFill {
    std::string check, section;
    bool empty() const { return check.empty() && section.empty(); }
    // "72 CT", "72" or "CT".
    std::string text() const;
};

class CallHistoryPart {
  public:
    // `options` gives the rules in force, `sections` the section list in force; both are the
    // session's and may change until the log is loaded.
    CallHistoryPart(ConsoleServices& console, std::shared_ptr<const CallHistory> history,
                    std::size_t badLines, bool fill, const RunOptions& options,
                    const SectionTable& sections);

    // Once the main screen is up: the count of the file's lines that were left out, if any.
    void start();

    // While the line is typed: row 15 shows the entry of its call, unless the earlier contact
    // (worked before) is there, which wins.
    void typed(const std::string& line, bool workedBeforeShown);
    // Row 15 was blanked or taken by someone else.
    void rowTaken() { shown_.clear(); }
    // Blanks row 15 when it shows an entry.
    void clearRow();

    // At Enter: the check and section that `line` lacks and the entry of its call has; nothing
    // when filling is off.
    HistoryFill fillFor(const std::string& line) const;
    // At the confirmation: the fill for `line` written on row 14 from `column` in the history
    // colour, and kept for takeFill; returns the column for "(Y/N) _". A fill that would not
    // fit before the question is not offered: nothing is logged that was not seen.
    int offerFill(const std::string& line, int column);
    // The fill offered, put into the exchange read from the same line (only fields it lacks);
    // it is then gone.
    void takeFill(ReceivedExchange& exchange);
    // The line was not confirmed: nothing offered stays.
    void dropFill() { offered_ = {}; }

    const CallHistory& history() const { return *history_; }

  private:
    const HistoryEntry* entryOf(const std::string& line, ReceivedExchange* parsed) const;

    ConsoleServices& console_;
    std::shared_ptr<const CallHistory> history_;
    std::size_t badLines_;
    bool fill_;
    const RunOptions& options_;
    const SectionTable& sections_;
    std::string shown_;    // the text on row 15, empty for none
    HistoryFill offered_;  // on the (Y/N) line
};

}  // namespace logvane
