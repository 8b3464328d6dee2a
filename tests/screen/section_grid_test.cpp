/*
 * Draws the section grid on a scripted console and checks it cell by cell. The table's 1-based
 * index alone decides a cell's place: eight rows from 16 to 23, then the next column seven to the
 * right. Marking a section in the table and repainting its cell are separate steps, so the tests
 * mark first and then either draw the grid or show that one section.
 */
#include "screen/section_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::ScriptedConsole;

SectionTable builtIn() {
    SectionTable table;
    table.load();
    return table;
}

TEST(SectionGrid, NewLogShowsEverySectionNeededUnderElevenHeadings) {
    ScriptedConsole sc;
    const SectionTable table = builtIn();
    ASSERT_EQ(table.size(), 77u);
    drawSectionGrid(sc.console, table);

    std::string headings;
    int green = 0;
    for (int row = 16; row <= 23; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const int colour = sc.colour(row, column);
            const std::string ch = sc.text(row, column, 1);
            // Colour 13 marks a heading and 10 a needed section; another colour on a visible
            // character fails the test.
            if (colour == 13 && ch != " ") headings += ch;
            if (colour == 10 && ch != " ") ++green;
            if (ch != " ") {
                EXPECT_TRUE(colour == 13 || colour == 10) << row << "," << column;
            }
        }
    }
    // Headings read row by row: the areas that begin on each screen row.
    std::string sorted = headings;
    // Sorting removes the dependence on screen positions. The ten digits and VE make eleven
    // headings but twelve characters, with digits ahead of letters.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, "0123456789EV");
    int letters = 0;
    for (std::size_t n = 1; n <= table.size(); ++n)
        letters += static_cast<int>(trim(table.at(n).abbrev).size());
    // Every character of every trimmed abbreviation must be on screen, so a cut or overwritten one
    // lowers the count.
    EXPECT_EQ(green, letters);
    EXPECT_EQ(sc.console.foreground(), 7);
}

TEST(SectionGrid, CellsSitWhereTheIndexPutsThem) {
    ScriptedConsole sc;
    drawSectionGrid(sc.console, builtIn());
    const struct {
        int row, column;
        const char* abbrev;
        const char* heading;  // the three columns before it
    } cases[] = {
        {16, 4, "CT", "1  "},   {17, 4, "EMA", "   "},  {23, 4, "ENY", "2  "},
        {16, 11, "NLI", "   "}, {20, 11, "DE", "3  "},  {16, 18, "AL", "4  "},
        {22, 60, "PQ", "   "},  {21, 60, "MAR", "VE "}, {20, 67, "YU/NWT", "   "},
    };
    // PQ is section 71: 70 / 8 gives column 4 + 8 * 7 = 60, and the remainder 6 gives row 22.
    for (const auto& c : cases) {
        const int width = static_cast<int>(std::string(c.abbrev).size());
        EXPECT_EQ(sc.text(c.row, c.column, width), c.abbrev) << c.abbrev;
        EXPECT_EQ(sc.text(c.row, c.column - 3, 3), c.heading) << c.abbrev;
        EXPECT_EQ(sc.colour(c.row, c.column), 10) << c.abbrev;
        if (c.heading[0] != ' ') {
            EXPECT_EQ(sc.colour(c.row, c.column - 3), 13) << c.abbrev;
        }
    }
    // Section 77, the last, ends at column 72 of row 20; below it row 21 holds nothing after MAR.
    EXPECT_EQ(sc.text(20, 73, 8), std::string(8, ' '));
    EXPECT_EQ(sc.text(21, 64, 17), std::string(17, ' '));
}

TEST(SectionGrid, WorkedCellTurnsWhiteAndNothingElseChanges) {
    ScriptedConsole sc;
    SectionTable table = builtIn();
    drawSectionGrid(sc.console, table);
    // A copy taken before the change, so that all 2000 cells can be compared afterwards.
    const ScreenModel before = sc.screen();
    table.markWorked(2);
    sc.console.locate(14, 40);
    showSectionWorked(sc.console, table, 2);
    showSectionWorked(sc.console, table, 2);  // a duplicate commit shows it again

    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            Cell expected = before.at(row, column);
            // Only the foreground of EMA's three letters may differ.
            if (row == 17 && column >= 4 && column <= 6) expected.fg = 7;
            EXPECT_EQ(sc.screen().at(row, column), expected) << row << "," << column;
        }
    }
    EXPECT_EQ(sc.console.cursorRow(), 14);
    EXPECT_EQ(sc.console.cursorColumn(), 40);
    EXPECT_EQ(sc.console.foreground(), 7);

    // The indexes just outside 1 to 77 must leave the grid as it is.
    showSectionWorked(sc.console, table, 0);
    showSectionWorked(sc.console, table, 78);
    EXPECT_EQ(sc.text(17, 4, 3), "EMA");
    EXPECT_EQ(sc.colour(16, 4), 10);
}

TEST(SectionGrid, ResumedLogShowsWorkedSectionsWhiteFromTheStart) {
    ScriptedConsole sc;
    SectionTable table = builtIn();
    table.markWorked(table.findSection("CT"));
    table.markWorked(table.findSection("VA"));
    drawSectionGrid(sc.console, table);
    EXPECT_EQ(sc.text(16, 4, 2), "CT");
    EXPECT_EQ(sc.colour(16, 4), 7);
    EXPECT_EQ(sc.colour(16, 1), 13);  // its heading keeps its colour
    EXPECT_EQ(sc.text(16, 25, 2), "VA");
    EXPECT_EQ(sc.colour(16, 25), 7);
    // The sections below the two worked ones stay green.
    EXPECT_EQ(sc.colour(17, 4), 10);
    EXPECT_EQ(sc.colour(17, 25), 10);
}

TEST(SectionGrid, LongerTableAddsColumnsByTheSameRule) {
    std::vector<std::string> abbrevs;
    for (int n = 1; n <= 85; ++n) abbrevs.push_back("S" + std::to_string(n));
    SectionTable table;
    // Area X starts at section 81, the first cell of an eleventh column.
    table.loadFrom({{"1", std::vector<std::string>(abbrevs.begin(), abbrevs.begin() + 80)},
                    {"X", std::vector<std::string>(abbrevs.begin() + 80, abbrevs.end())}});
    ScriptedConsole sc;
    drawSectionGrid(sc.console, table);
    EXPECT_EQ(sc.text(16, 67, 3), "S73");
    EXPECT_EQ(sc.text(23, 67, 3), "S80");
    EXPECT_EQ(sc.text(16, 71, 9), "X  S81   ");
    EXPECT_EQ(sc.colour(16, 71), 13);
    // Section 85: 84 / 8 gives column 4 + 10 * 7 = 74, and the remainder 4 gives row 20.
    EXPECT_EQ(sc.text(20, 74, 3), "S85");
    EXPECT_EQ(sc.text(21, 71, 10), std::string(10, ' '));
    table.markWorked(85);
    showSectionWorked(sc.console, table, 85);
    EXPECT_EQ(sc.colour(20, 74), 7);
}

}  // namespace
}  // namespace logvane
