#pragma once
// N+1: the known calls one character away from the call being typed (one changed, added or
// dropped character), for the miscopied call that check partial cannot find.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "contest/call_history.h"
#include "contest/check_partial.h"
#include "contest/log_model.h"

namespace logvane {

struct NearCalls {
    std::vector<std::string> inLog;   // the log's own, alphabetical
    std::vector<std::string> others;  // of the list or the history and not in the log
};

// Nothing when `call` is shorter than kShortestFragment or is itself in the log, the list or
// the history (nullptr for none); else at most `limit` of each kind, each once.
NearCalls findNearCalls(std::string_view call, const QsoLog& log, const CheckPartial* list,
                        const CallHistory* history, std::size_t limit);

}  // namespace logvane
