/*
 * Builds each string one edit away from the upper-cased input and looks it up exactly, so no
 * stored call is ever measured for distance. The work grows with the input: five characters of the
 * alphabet give 5 drops, 5 x 36 changes and 6 x 37 additions, 407 candidates. Hits gather in two
 * lists, tidied once at the end.
 */
#include "contest/near_calls.h"

#include <algorithm>

namespace logvane {
namespace {

constexpr std::string_view kCallCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/";

// Sorting comes first because std::unique drops only neighbouring repeats; cutting last spends the
// limit on distinct calls.
void sortedOnce(std::vector<std::string>& calls, std::size_t limit) {
    std::sort(calls.begin(), calls.end());
    calls.erase(std::unique(calls.begin(), calls.end()), calls.end());
    if (calls.size() > limit) calls.resize(limit);
}

}  // namespace

NearCalls findNearCalls(std::string_view typed, const QsoLog& log, const CheckPartial* list,
                        const CallHistory* history, std::size_t limit) {
    NearCalls near;
    if (typed.size() < kShortestFragment) return near;
    std::string call(typed);
    for (char& c : call)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    auto known = [&](const std::string& candidate) {
        return (list && list->contains(candidate)) || (history && history->contains(candidate));
    };
    if (log.containsCall(call) || known(call)) return near;

    std::string candidate;
    auto look = [&] {
        // The log is asked first, so a call that is also on the list lands in inLog alone.
        if (log.containsCall(candidate))
            near.inLog.push_back(candidate);
        else if (known(candidate))
            near.others.push_back(candidate);
    };
    for (std::size_t at = 0; at < call.size(); ++at) {
        candidate = call;
        candidate.erase(at, 1);  // a dropped character
        if (candidate.size() >= kShortestFragment) look();
        for (char c : kCallCharacters) {
            if (c == call[at]) continue;
            candidate = call;
            candidate[at] = c;  // a changed one
            look();
        }
    }
    for (std::size_t at = 0; at <= call.size(); ++at)
        for (char c : kCallCharacters) {
            candidate = call;
            candidate.insert(at, 1, c);  // an added one
            look();
        }
    // Different edits can give the same string: dropping either A of K1AA leaves K1A.
    sortedOnce(near.inLog, limit);
    sortedOnce(near.others, limit);
    return near;
}

}  // namespace logvane
