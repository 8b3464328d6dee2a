#pragma once
// What the main screen shows of a station of several computers: the counts, the section grid
// and the last five contacts of every node, drawn from one tally that this node's commits and
// corrections and the network's records feed. News from the network is drawn at once while the
// received line is typed; at other times (a dialogue, the browse) it waits for the next line.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console_services.h"
#include "contest/log_model.h"
#include "contest/station_tally.h"
#include "session/figures_view.h"
#include "session/station_network.h"

namespace logvane {

class StationView {
  public:
    // `sections` is the section table of the rules in force, as loaded.
    StationView(ConsoleServices& console, FiguresView& figures, const std::string& ownNode,
                const SectionTable& sections);

    // The serial this node sent to its own contact `number`; its number until this is set.
    void useSerials(std::function<std::uint64_t(std::size_t)> serialOf) {
        ownSerial_ = std::move(serialOf);
    }
    // The main screen is up: the own log and what the network had brought are counted, and
    // the window and the figures are drawn from the station from now on.
    void start(const QsoLog& own, const std::vector<NetworkRecord>& others);
    // A contact of this node's own, committed.
    void committed(const QsoLog& own);
    // The own log's contact `number` was edited, or deleted (the last one).
    void ownChanged(const QsoLog& own, std::size_t number, bool deleted);
    // Another node's record, new or in place of the one it had under that number.
    void took(const NetworkRecord& record);
    // Another node's record, deleted there.
    void removed(std::string_view node, std::size_t number);

    // The running state as the screen shows it: the station's counts and score.
    ContestState shown(const ContestState& own) const;
    const StationTally& tally() const { return tally_; }
    // Draws the counts of the status panel and the section grid whole.
    void drawCounts();
    void drawGrid();

    // While the received line is typed, news is drawn as it comes.
    class LiveLine {
      public:
        explicit LiveLine(StationView* view);
        ~LiveLine();
        LiveLine(const LiveLine&) = delete;
        LiveLine& operator=(const LiveLine&) = delete;

      private:
        StationView* view_;
    };

  private:
    void changed(const TallyChange& change);
    std::uint64_t ownSerial(std::size_t number) const {
        return ownSerial_ ? ownSerial_(number) : 0;
    }
    // What came while the line was not typed, drawn when it is again.
    void drawStale();

    ConsoleServices& console_;
    FiguresView& figures_;
    StationTally tally_;
    std::function<std::uint64_t(std::size_t)> ownSerial_;
    bool live_ = false;
    bool started_ = false;
    bool stale_ = false, gridStale_ = false;
};

}  // namespace logvane
