/*
 * Scrolls through a log five contacts at a time. BrowseView holds only numbers: choose limits the
 * index and shifts the top of the view, and showLogBrowse reads both to draw each row with
 * lastFiveLine. The count is taken when the view is built, so a log that has changed size needs a
 * new view.
 */
#include "screen/log_browse.h"

#include <algorithm>
#include <string>

#include "screen/last_five.h"

namespace logvane {
namespace {

constexpr int kFirstRow = 6;
constexpr int kKeysRow = 11;
constexpr int kColumn = 2;
constexpr std::size_t kLineWidth = 51;
constexpr std::string_view kKeys = "Enter edit  Del delete last  Esc back";

}  // namespace

// Puts the last contact on the bottom row. A count of 12 gives top 8; a count of 3 gives top -1,
// leaving two blank rows above contacts 1 to 3.
BrowseView::BrowseView(std::size_t count)
    : count_(count), chosen_(count), top_(static_cast<long long>(count) - kRows + 1) {}

void BrowseView::choose(long long index) {
    const long long last = static_cast<long long>(count_);
    // The upper bound is kept at 1 or more because std::clamp is undefined when its bounds are
    // reversed.
    index = std::clamp<long long>(index, 1, std::max<long long>(last, 1));
    chosen_ = static_cast<std::size_t>(index);
    // Scrolls by the least amount. From top 16, choosing 10 moves the top to 10; choosing 15 next
    // moves it to 11, which puts 15 on the bottom row.
    if (index < top_) top_ = index;
    if (index > top_ + kRows - 1) top_ = index - kRows + 1;
    // A short log stays at the bottom of the window.
    top_ = std::clamp<long long>(top_, std::min<long long>(1, last - kRows + 1), last - kRows + 1);
}

void showLogBrowse(ConsoleServices& console, const QsoLog& log, const BrowseView& view,
                   const std::function<std::uint64_t(std::size_t)>& serialOf) {
    for (long long row = 0; row < BrowseView::kRows; ++row) {
        const long long index = view.top() + row;
        console.locate(kFirstRow + static_cast<int>(row), kColumn);
        const bool present = index >= 1 && index <= static_cast<long long>(log.size());
        const bool chosen = present && static_cast<std::size_t>(index) == view.chosen();
        // A duplicate keeps its colour when chosen, on the chosen line's background.
        const bool duplicate = present && isDuplicateAt(log, static_cast<std::size_t>(index));
        console.setColor(duplicate ? kDuplicateColour : (chosen ? 0 : 7), chosen ? 7 : 0);
        // On a row without a contact the index can be negative and this cast wraps, so place is
        // read only when present is true.
        const auto place = static_cast<std::size_t>(index);
        console.write(present
                          ? lastFiveLine(log.at(place),
                                         serialOf ? static_cast<long long>(serialOf(place)) : index)
                          : std::string(kLineWidth, ' '));
    }
    console.setColor(7, 0);
    console.locate(kKeysRow, kColumn);
    const std::string keys(kKeys);
    // The 37 characters of keys get 7 blanks on each side, filling the 51 columns and covering
    // what the row held.
    const std::size_t left = (kLineWidth - keys.size()) / 2;
    console.write(std::string(left, ' ') + keys +
                  std::string(kLineWidth - left - keys.size(), ' '));
    // The cursor rests on the chosen contact.
    console.locate(kFirstRow + static_cast<int>(static_cast<long long>(view.chosen()) - view.top()),
                   kColumn);
}

}  // namespace logvane
