#pragma once
// Row 3 while the received line is typed: the calls that hold the call being typed, from the log
// and, with --scp, from the check partial list; with a call history also those one character
// away.

#include <optional>
#include <string>

#include "console/console_services.h"
#include "contest/call_history.h"
#include "contest/check_partial.h"
#include "contest/log_model.h"
#include "storage/file_system.h"

namespace logvane {

class PartialCalls {
  public:
    // `partials` with --scp (the calls that hold the typed one); `history` is the call history,
    // nullptr for none.
    PartialCalls(ConsoleServices& console, const QsoLog& log, bool partials,
                 const CallHistory* history);

    // The check partial list at `path` (empty: the usual place). One that cannot be read or
    // holds no calls is said on row 23 until a key, and the run goes on without it: false then.
    bool loadList(FileSystem& files, const std::string& path);

    // Row 3 for the received line typed so far.
    void show(const std::string& typed);
    // Row 3 blanked.
    void clear();

  private:
    ConsoleServices& console_;
    const QsoLog& log_;
    bool partials_;
    const CallHistory* history_;
    std::optional<CheckPartial> list_;
};

}  // namespace logvane
