#pragma once
// Row 15 while the received line is typed: the earlier contact with the call typed so far, its
// serial, its exchange, its band and its time, in bright red. It stays until the line's
// confirmation is answered.

#include <cstddef>
#include <string>

#include "console/console_services.h"
#include "contest/log_model.h"
#include "contest/rules.h"
#include "contest/station_tally.h"

namespace logvane {

class WorkedBefore {
  public:
    WorkedBefore(ConsoleServices& console, const QsoLog& log, const ContestRules& rules);

    // The line typed so far: row 15 names the first contact with its call (the token the
    // parser takes as the call), or is blanked when there is none. Drawn only when that
    // contact changes; the cursor is put back.
    void show(const std::string& typed);
    // Row 15 blanked, when it shows a contact.
    void clear();
    // Row 15 was blanked by the entry line: nothing is shown there any more.
    void forget() { shown_ = 0; }
    // Row 15 shows a contact.
    bool showing() const { return shown_ != 0; }
    // A station of several computers: the earlier contact is the station's, and one of another
    // node is said with that node's name.
    void useStation(const StationTally& station) {
        station_ = &station;
        shown_ = 0;
    }

  private:
    ConsoleServices& console_;
    const QsoLog& log_;
    const ContestRules& rules_;
    const StationTally* station_ = nullptr;
    std::size_t shown_ = 0;  // index (the station's position) of the contact on row 15, 0: none
};

}  // namespace logvane
