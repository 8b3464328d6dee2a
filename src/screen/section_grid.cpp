#include "screen/section_grid.h"

#include <string>

namespace logvane {
namespace {

constexpr int kTopRow = 16;
constexpr int kRowsPerColumn = 8;
constexpr int kCellStep = 7;
constexpr int kAreaWidth = 3;
constexpr int kAbbrevWidth = 6;

struct GridCell {
    int row;
    int column;
};

GridCell cellOf(std::size_t index) {
    const auto n = static_cast<int>(index) - 1;
    return {kTopRow + n % kRowsPerColumn, 1 + kCellStep * (n / kRowsPerColumn)};
}

// The 12th column of cells would start past the screen's edge.
bool fitsOnScreen(std::size_t index) {
    return cellOf(index).column + kAreaWidth + kAbbrevWidth - 1 <= kScreenColumns;
}

}  // namespace

void drawSectionGrid(ConsoleServices& console, const SectionTable& table) {
    std::string previousArea;
    for (std::size_t index = 1; index <= table.size() && fitsOnScreen(index); ++index) {
        const SectionEntry& entry = table.at(index);
        // A heading only where a new call area begins; the next column's heading overwrites
        // the two trailing blanks of the cell before it.
        const std::string area = entry.callArea != previousArea ? entry.callArea : "";
        previousArea = entry.callArea;
        const GridCell cell = cellOf(index);
        console.locate(cell.row, cell.column);
        console.setColor(13, 0);
        console.write(area);
        console.setColor(7, 0);
        if (area.size() < kAreaWidth) console.write(std::string(kAreaWidth - area.size(), ' '));
        console.setColor(entry.worked == 0 ? 10 : 7, 0);
        console.write(entry.abbrev);
    }
    console.setColor(7, 0);
}

void showSectionWorked(ConsoleServices& console, const SectionTable& table, std::size_t index) {
    if (index == 0 || index > table.size() || !fitsOnScreen(index)) return;
    CursorGuard guard(console);
    const GridCell cell = cellOf(index);
    console.locate(cell.row, cell.column + kAreaWidth);
    console.setColor(7, 0);
    console.write(trim(table.at(index).abbrev));
}

}  // namespace logvane
