#pragma once
// The running figures on screen: below the main screen on a tall terminal, and in the last-five
// window on request (Tab at an empty received line). The window is shared: the figures in it
// give way to the last five contacts at any other key.

#include <functional>
#include <string>

#include "console/console_services.h"
#include "console/line_editor.h"
#include "contest/contest_figures.h"
#include "contest/log_model.h"
#include "contest/station_tally.h"

namespace logvane {

class FiguresView {
  public:
    // `utcStamp` tells the UTC time now ("HHMM"), for the figures of the hour. Installs a
    // step source: a terminal that gains or loses rows gets the figures at once.
    FiguresView(ConsoleServices& console, const QsoLog& log, const ContestState& state,
                std::function<std::string()> utcStamp);

    // The main screen is up: the figures are counted from the loaded log and drawn.
    void start();
    // The main screen is gone: nothing more is drawn.
    void stop() { mainScreenUp_ = false; }
    // A committed contact joins the figures.
    void add(const QsoRecord& record) { figures_.add(record); }
    // After a correction: the figures counted again from the records.
    void recount();
    // Draws what has room: the area below the main screen, and the window when switched there.
    void show();
    // Tab at an empty received line switches the window; any other key switches it back.
    // True when the key was taken.
    bool takeKey(Key key, const std::string& typed);
    // The received line's row for Tab (and for the window's way back at any other key).
    void addEntryKeys(LineKeys& keys);
    // The window shows the last five contacts again, when it showed the figures.
    void showLastFiveAgain();
    // The last-five window drawn afresh from the log, box and contents, as at a start.
    void redrawLastFive();
    // The window's lines drawn again, when it shows the last five contacts.
    void showLastFiveLines();
    // A station of several computers: from now on the window shows the station's last five
    // and the rate and bands count every node's contacts.
    void useStation(const StationTally& station) { station_ = &station; }

  private:
    ConsoleServices& console_;
    const QsoLog& log_;
    const ContestState& state_;
    std::function<std::string()> utcStamp_;
    ContestFigures figures_;
    const StationTally* station_ = nullptr;
    bool mainScreenUp_ = false;     // the figures are drawn only on the main screen
    bool figuresInWindow_ = false;  // the last-five window shows the figures
    int figuresRows_ = 0;           // the screen's rows when the figures were last drawn
};

}  // namespace logvane
