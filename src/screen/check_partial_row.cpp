/*
 * Fills one screen row with calls resembling the one being typed. Both searches finish before
 * anything is drawn; then four groups are written in order of priority until the row is full, and
 * the remainder is blanked to remove the previous row's text.
 */
#include "screen/check_partial_row.h"

#include <algorithm>
#include <string>
#include <vector>

#include "contest/near_calls.h"

namespace logvane {
namespace {

constexpr int kRow = 3;
constexpr int kColumn = 2;
// With three-character calls, 19 take 57 columns plus 18 blanks, 75 in all; a twentieth would need
// 79.
constexpr std::size_t kWidth = 78;
// Every call holds at least three characters and a blank follows it, so no more can fit.
constexpr std::size_t kMostShown = (kWidth + 1) / (kShortestFragment + 1);

}  // namespace

void showCheckPartial(ConsoleServices& console, std::string_view line, const QsoLog& log,
                      const CheckPartial* list, const CallHistory* history, bool partials) {
    const std::string_view fragment = checkPartialFragment(line);
    // Stays empty when partials are off, so the filter below then removes nothing from the near
    // calls.
    PartialMatches matches;
    if (partials) matches = findPartialMatches(fragment, log, list, kMostShown);
    NearCalls near;
    if (history) {
        near = findNearCalls(fragment, log, list, history, kMostShown);
        // A call with an added character holds the typed one: it is among the partials.
        auto shown = [&](const std::string& call) {
            return std::find(matches.inLog.begin(), matches.inLog.end(), call) !=
                       matches.inLog.end() ||
                   std::find(matches.inList.begin(), matches.inList.end(), call) !=
                       matches.inList.end();
        };
        std::erase_if(near.inLog, shown);
        std::erase_if(near.others, shown);
    }
    CursorGuard guard(console);
    console.locate(kRow, kColumn);
    std::size_t used = 0;
    // Shared by all four groups: once a call does not fit, shorter ones after it are left out too,
    // so a later group never slips in ahead of the rest.
    bool full = false;
    auto put = [&](const std::vector<std::string>& calls, int colour) {
        console.setColor(colour, 0);
        for (const std::string& call : calls) {
            // The separating blank counts as well: at 74 used columns a four-character call needs
            // 5, making 79, and is refused.
            const std::size_t needed = call.size() + (used ? 1 : 0);
            if (full || used + needed > kWidth) {
                full = true;
                return;
            }
            console.write(used ? " " + call : call);
            used += needed;
        }
    };
    put(matches.inLog, 12);
    put(matches.inList, 7);
    put(near.inLog, 12);
    put(near.others, 7);
    console.setColor(7, 0);
    // `used` never passes kWidth, so this unsigned difference cannot wrap.
    console.write(std::string(kWidth - used, ' '));
}

void clearCheckPartial(ConsoleServices& console) {
    CursorGuard guard(console);
    console.setColor(7, 0);
    console.locate(kRow, kColumn);
    console.write(std::string(kWidth, ' '));
}

}  // namespace logvane
