/*
 * Places short texts through ConsoleServices: centred on the cursor's row, overwritten with
 * blanks, or flashed on row 13 for a given time.
 */
#include "console/messages.h"

#include <algorithm>
#include <string>

namespace logvane {

void printCentred(ConsoleServices& console, std::string_view text) {
    const int doubled = kScreenColumns - static_cast<int>(text.size());  // twice the column
    int column = doubled / 2;
    // A length of 75 gives 2.5 and stays at column 2; a length of 77 gives 1.5, cut to 1, and
    // moves up to 2.
    if (doubled % 2 != 0 && column % 2 != 0) ++column;  // a half goes to the even neighbour
    console.locate(console.cursorRow(), std::max(1, column));
    console.write(text);
}

void writeBlanks(ConsoleServices& console, int row, int column, int count) {
    console.locate(row, column);
    console.write(std::string(static_cast<std::size_t>(std::max(0, count)), ' '));
}

int flashColumn(int length) { return std::max(1, 34 - (length + 1) / 2); }

void flashMessage(ConsoleServices& console, std::string_view text,
                  std::chrono::milliseconds shown) {
    CursorGuard guard(console);
    const int column = flashColumn(static_cast<int>(text.size()));
    console.locate(13, column);
    console.setColor(15, 0);
    console.write(text);
    console.setColor(7, 0);
    console.playTones("L64G", ConsoleServices::ToneKind::notice);
    console.wait(shown);
    // The write left the cursor after the text, and handlers may have run during the wait, so the
    // position is set again.
    console.locate(13, column);
    console.write(std::string(text.size(), ' '));
}

}  // namespace logvane
