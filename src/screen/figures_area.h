#pragma once
// The running figures (rate, operating time, bands, the 24-hour warning) in four lines: on
// rows 26 to 29 of a terminal tall enough for them, or in place of the last five contacts.

#include <string>
#include <vector>

#include "console/console_services.h"
#include "contest/contest_figures.h"

namespace logvane {

constexpr int kFiguresFirstRow = 26;
constexpr int kFiguresLastRow = 29;

// One line of the figures: its text and colour, the band entry to brighten on the bands line.
struct FiguresLine {
    std::string text;
    int colour = 7;
    std::size_t brightFrom = 0, brightLength = 0;  // the active band's entry; 0 for none
};

// The four lines: rate; operating time (or the off period); bands; the warning (empty while
// the 24 hours last). `activeBand` indexes kBandTable (-1 for none). `narrow` gives the bands
// line without the blanks that a 51-column window has no room for.
std::vector<FiguresLine> figuresLines(const FiguresNow& figures, int activeBand, bool narrow);

// True when the terminal has the rows below the main screen for the figures.
bool figuresAreaFits(const ConsoleServices& console);

// Rows 26 to 29 from column 2, each row blanked first. Leaves the cursor after the drawing
// and colour 7.
void drawFiguresArea(ConsoleServices& console, const FiguresNow& figures, int activeBand);

// The last-five box retitled " Rate and Time " with the four lines on rows 7 to 10. Leaves
// the cursor after the drawing and colour 7.
void drawFiguresWindow(ConsoleServices& console, const FiguresNow& figures, int activeBand);

}  // namespace logvane
