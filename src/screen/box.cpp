/*
 * Draws a frame row by row from line-drawing characters, moving the cursor to the left edge for
 * each row. The borders come on top of the inner size, so the box covers innerWidth + 2 columns
 * and innerRows + 2 rows.
 */
#include "screen/box.h"

#include <string>

namespace logvane {
namespace {

constexpr char kTopLeft = static_cast<char>(218), kTopRight = static_cast<char>(191),
               kBottomLeft = static_cast<char>(192), kBottomRight = static_cast<char>(217),
               kHorizontal = static_cast<char>(196), kVertical = static_cast<char>(179);

}  // namespace

void drawBox(ConsoleServices& console, int top, int left, int innerWidth, int innerRows,
             std::string_view bottomTitle) {
    const auto width = static_cast<std::size_t>(innerWidth);
    console.locate(top, left);
    console.write(kTopLeft + std::string(width, kHorizontal) + kTopRight);
    for (int row = top + 1; row <= top + innerRows; ++row) {
        console.locate(row, left);
        console.write(kVertical + std::string(width, ' ') + kVertical);
    }
    // A width of 10 and a title of 5 leave 5 spare: 3 to the left, 2 to the right. A title wider
    // than the box gets no lines beside it and is not cut, so the bottom row sticks out.
    const std::size_t spare = width > bottomTitle.size() ? width - bottomTitle.size() : 0;
    const std::size_t leftRun = (spare + 1) / 2;
    console.locate(top + innerRows + 1, left);
    console.write(kBottomLeft + std::string(leftRun, kHorizontal) + std::string(bottomTitle) +
                  std::string(spare - leftRun, kHorizontal) + kBottomRight);
}

}  // namespace logvane
