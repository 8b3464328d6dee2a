#pragma once
// The screen as cells of code-page-437 bytes and colours: the truth that every terminal
// backend shows and every test reads. The main screen is 25 x 80; on a taller terminal the
// model grows to cover its rows.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace logvane {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
// Rows beyond these are never drawn on, however tall the terminal.
constexpr int kMaxScreenRows = 200;

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t fg = 7;
    std::uint8_t bg = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

class ScreenModel {
  public:
    ScreenModel() { clear(); }

    // Blanks every cell in colour 7 on 0 and puts the cursor at row 1, column 1.
    void clear();

    // Rows of the model: 25, or the terminal's when it has more (up to kMaxScreenRows).
    int rows() const { return static_cast<int>(cells_.size()); }
    // Grows or shrinks the model to `rows` (clamped to 25..kMaxScreenRows): rows kept keep
    // their cells, new rows are blank, and the cursor stays inside.
    void setRows(int rows);

    // Cell at row 1..rows(), column 1..80; out-of-range positions are a bug.
    const Cell& at(int row, int column) const;
    Cell& at(int row, int column);

    // Text of `length` cells from (row, column), stopping at column 80.
    std::string text(int row, int column, int length) const;
    // The whole row as 80 characters.
    std::string rowText(int row) const { return text(row, 1, kScreenColumns); }
    int colour(int row, int column) const { return at(row, column).fg; }

    int cursorRow = 1;
    int cursorColumn = 1;
    int foreground = 7;
    int background = 0;
    // Counts every change, so a backend can tell whether anything is new.
    std::uint64_t version = 0;

  private:
    std::vector<std::array<Cell, kScreenColumns>> cells_ =
        std::vector<std::array<Cell, kScreenColumns>>(kScreenRows);
};

}  // namespace logvane
