/*
 * Turns a FiguresNow into four lines of text and draws them either on the rows below the main
 * screen or inside a titled box. figuresLines does the wording and notes where the active band's
 * entry lies. Both draw functions then hand the lines to writeLine, which cuts each to its width
 * and writes the bright part a second time over the plain text. No state is kept between calls, so
 * each drawing starts from the figures passed in.
 */
#include "screen/figures_area.h"

#include "console/messages.h"
#include "contest/log_model.h"
#include "screen/box.h"

namespace logvane {
namespace {

constexpr int kWindowFirstRow = 7;
constexpr int kWindowColumn = 3;
constexpr int kWindowWidth = 51;  // columns 3 to 53, inside the box
// Equals kInnerWidth in last_five.cpp (a heading of 50 characters plus 2), so this box covers the
// last-five box exactly. Change both together.
constexpr int kLastFiveInnerWidth = 52;

std::string timeLine(const FiguresNow& figures) {
    const std::string used = hoursMinutes(figures.onMinutes) + " of " +
                             hoursMinutes(kOperatingLimitMinutes) + "  left " +
                             hoursMinutes(figures.leftMinutes);
    if (!figures.off) return "On " + used;
    const std::string off = "Off " + hoursMinutes(figures.offMinutes);
    // Until the off period reaches kShortestOffMinutes, the used and left times give way to a note
    // that the pause still counts as on time.
    if (figures.offMinutes < kShortestOffMinutes)
        return off + ", counts as on time until " + hoursMinutes(kShortestOffMinutes);
    return off + "  on " + used;
}

void writeLine(ConsoleServices& console, int row, int column, const FiguresLine& line,
               std::size_t width) {
    const std::string text = line.text.substr(0, width);
    console.locate(row, column);
    console.setColor(line.colour, 0);
    console.write(text);
    // The width cut may have removed the bright entry. substr throws when its start lies past the
    // end, hence the test; a length that runs too far is clipped by substr itself.
    if (line.brightLength > 0 && line.brightFrom < text.size()) {
        console.locate(row, column + static_cast<int>(line.brightFrom));
        console.setColor(15, 0);
        console.write(text.substr(line.brightFrom, line.brightLength));
    }
    console.setColor(7, 0);
}

}  // namespace

std::vector<FiguresLine> figuresLines(const FiguresNow& figures, int activeBand, bool narrow) {
    // The warning line starts empty in colour 7 and stays so until the limit is used, so callers
    // can rely on four lines.
    std::vector<FiguresLine> lines(4);
    lines[0].text = "Rate  last 10 min: " + std::to_string(figures.rate10) +
                    "/h  last 60 min: " + std::to_string(figures.rate60) + "/h";
    lines[1].text = timeLine(figures);
    std::string& bands = lines[2].text;
    bands = "Bands";
    for (int i = 0; i < 6; ++i) {
        // The band names without their "M": 160 80 40 20 15 10.
        std::string name = kBandTable[i].name;
        name.pop_back();
        bands += narrow ? " " : "  ";
        // Taken after the separating blanks, so only the entry itself is brightened. In "Bands
        // 160:12 80:5" with band 1 active, brightFrom is 13 and brightLength 4.
        if (i == activeBand) lines[2].brightFrom = bands.size();
        bands += name + (narrow ? ":" : ": ") +
                 std::to_string(figures.bands[static_cast<std::size_t>(i)]);
        if (i == activeBand) lines[2].brightLength = bands.size() - lines[2].brightFrom;
    }
    if (figures.limitUsed()) {
        lines[3].text = "24 hours used: later contacts do not score";
        lines[3].colour = 12;
    }
    return lines;
}

bool figuresAreaFits(const ConsoleServices& console) {
    return console.screenRows() >= kFiguresLastRow;
}

void drawFiguresArea(ConsoleServices& console, const FiguresNow& figures, int activeBand) {
    const std::vector<FiguresLine> lines = figuresLines(figures, activeBand, false);
    console.setColor(7, 0);
    for (int i = 0; i < 4; ++i) {
        const int row = kFiguresFirstRow + i;
        // A new line may be shorter than the one it replaces, so the whole row is wiped first.
        writeBlanks(console, row, 1, kScreenColumns);
        // Starting at column 2, a width of one less than the screen ends the text at the last
        // column.
        writeLine(console, row, 2, lines[static_cast<std::size_t>(i)], kScreenColumns - 1);
    }
}

void drawFiguresWindow(ConsoleServices& console, const FiguresNow& figures, int activeBand) {
    console.setColor(13, 0);
    // The box comes before the lines because drawing it blanks its inside.
    drawBox(console, 5, 1, kLastFiveInnerWidth, 6, " Rate and Time ");
    console.setColor(7, 0);
    const std::vector<FiguresLine> lines = figuresLines(figures, activeBand, true);
    for (int i = 0; i < 4; ++i)
        writeLine(console, kWindowFirstRow + i, kWindowColumn, lines[static_cast<std::size_t>(i)],
                  kWindowWidth);
}

}  // namespace logvane
