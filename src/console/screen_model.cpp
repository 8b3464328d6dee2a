/*
 * Stores the screen as rows of 80 cells addressed from 1, and raises version when the grid is
 * cleared or changes height; at() hands out a cell without touching version.
 */
#include "console/screen_model.h"

#include <algorithm>
#include <cassert>

namespace logvane {

void ScreenModel::clear() {
    for (auto& row : cells_) row.fill(Cell{});
    cursorRow = 1;
    cursorColumn = 1;
    ++version;
}

void ScreenModel::setRows(int rows) {
    rows = std::clamp(rows, kScreenRows, kMaxScreenRows);
    // Compared after clamping: asking a 25-row model for 10 rows changes nothing, so version stays
    // put.
    if (rows == this->rows()) return;
    cells_.resize(static_cast<std::size_t>(rows));
    cursorRow = std::min(cursorRow, rows);
    ++version;
}

const Cell& ScreenModel::at(int row, int column) const {
    assert(row >= 1 && row <= rows() && column >= 1 && column <= kScreenColumns);
    return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

Cell& ScreenModel::at(int row, int column) {
    assert(row >= 1 && row <= rows() && column >= 1 && column <= kScreenColumns);
    return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

std::string ScreenModel::text(int row, int column, int length) const {
    std::string out;
    // Ends before at() would be asked for column 81: 10 cells from column 75 give 6 characters.
    for (int c = column; c < column + length && c <= kScreenColumns; ++c)
        out.push_back(static_cast<char>(at(row, c).ch));
    return out;
}

}  // namespace logvane
