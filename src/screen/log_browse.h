#pragma once
// The whole log browsed in the last-five window: five contacts at a time on rows 6 to 10, the
// chosen one in reverse, the keys on row 11.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "console/console_services.h"
#include "contest/log_model.h"

namespace logvane {

// Which contact is chosen and which five are in view, for a log of `count` contacts. The view
// keeps the newest contact on row 10 as the last-five window does, and moves only as far as
// the chosen contact needs.
class BrowseView {
  public:
    static constexpr long long kRows = 5;

    // The last contact chosen; `count` at least 1.
    explicit BrowseView(std::size_t count);

    // Chooses contact `index`, held to 1..count, and scrolls it into view.
    void choose(long long index);
    void move(long long by) { choose(static_cast<long long>(chosen_) + by); }

    std::size_t chosen() const { return chosen_; }
    std::size_t count() const { return count_; }
    bool lastChosen() const { return chosen_ == count_; }
    // Index shown on row 6; below 1 while the log has fewer than five contacts.
    long long top() const { return top_; }

  private:
    std::size_t count_;
    std::size_t chosen_;
    long long top_;
};

// Draws the view: each contact's line as in the last-five window, the chosen one in colour 0 on
// 7 (a duplicate in its own colour, on 7 when chosen), rows without a contact blank, and the
// keys on row 11. Ends in colour 7. `serialOf` gives the serial sent to a contact (its index
// when empty).
void showLogBrowse(ConsoleServices& console, const QsoLog& log, const BrowseView& view,
                   const std::function<std::uint64_t(std::size_t)>& serialOf = {});

}  // namespace logvane
