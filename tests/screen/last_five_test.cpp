/*
 * Checks the window of the newest contacts by drawing it into a scripted console and reading back
 * text and colours. The tests build small logs whose contacts can be told apart, pass them with
 * the next serial number and compare rows 6 to 10, where the newest stands lowest. Row 11 carries
 * the notice for an empty log. The last test draws the log browse over the same rows to compare
 * the colours of duplicates.
 */
#include "screen/last_five.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/log_browse.h"
#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::ScriptedConsole;

// A log of `count` contacts; contact n has call sign "K<n>".
QsoLog logOf(int count) {
    QsoLog log;
    for (int n = 1; n <= count; ++n) {
        QsoRecord record;
        record.setUtcTime("2130");
        // The received number and the call sign follow n, so a row shows which contact it holds.
        // No sent serial is set, yet the window shows one, taken from the contact's place in the
        // log.
        record.setRcvdNumber(std::to_string(n));
        record.setPrecedence("A");
        record.setCallsign("K" + std::to_string(n));
        record.setCheck("72");
        record.setSection("CT");
        log.append(record);
    }
    return log;
}

// Contact lines fill columns 2 to 52; column 53 stays blank before the right border in column 54.
std::string inside(const ScriptedConsole& sc, int row) { return sc.text(row, 2, 51); }

const std::string kBlankLine(51, ' ');

TEST(LastFive, FrameHasHeadingAndTitledBox) {
    ScriptedConsole sc;
    drawLastFiveFrame(sc.console);
    EXPECT_EQ(sc.text(4, 1, 52), "  Band  Time # Tx  # Rcv Prec Callsign    CK  SEC   ");
    EXPECT_EQ(sc.colour(4, 2), 15);
    // Border codes lie above 127, so they are cast to single bytes to match what the screen
    // returns.
    auto line = [](int code, int count) { return std::string(count, static_cast<char>(code)); };
    EXPECT_EQ(sc.text(5, 1, 54), line(218, 1) + line(196, 52) + line(191, 1));
    for (int row = 6; row <= 11; ++row)
        EXPECT_EQ(sc.text(row, 1, 54), line(179, 1) + kBlankLine + " " + line(179, 1));
    // The corners, 18 and 17 line characters and the 17 of the title add up to the box width of
    // 54.
    EXPECT_EQ(sc.text(12, 1, 54),
              line(192, 1) + line(196, 18) + " Last 5 Contacts " + line(196, 17) + line(217, 1));
    for (int column : {1, 30, 54}) EXPECT_EQ(sc.colour(12, column), 13);
    EXPECT_EQ(sc.colour(6, 1), 13);
    EXPECT_EQ(sc.console.foreground(), 7);
}

TEST(LastFive, LineHoldsEachFieldInItsColumns) {
    // Eleven contacts come first, so the detailed one is the twelfth: it shows serial 0012, and
    // the next number passed is 13.
    QsoLog log = logOf(11);
    QsoRecord record;
    record.setBandMark("*3.5");
    record.setUtcTime("0205");
    record.setRcvdNumber("123");
    record.setPrecedence("Q");
    record.setCallsign("WB2ABC/VE3");
    record.setCheck("72");
    record.setSection("YU/NWT");
    log.append(record);
    ScriptedConsole sc;
    showLastFive(sc.console, log, 13);
    EXPECT_EQ(inside(sc, 10), std::string(" *3.5  0205  0012  123   Q   WB2ABC/VE3  72  YU/NWT"));
    // The contact above has no band mark, and its columns must stay blank so that the time does
    // not move left.
    EXPECT_EQ(inside(sc, 9).substr(0, 27), "       2130  0011  11    A ");
    EXPECT_EQ(sc.colour(10, 15), 7);
}

TEST(LastFive, ShowsUpToFiveNewestAtTheBottom) {
    const struct {
        int contacts;
        // Short logs leave the upper rows blank: three contacts use rows 8 to 10. With seven,
        // contacts 1 and 2 have dropped out.
        std::vector<int> rows6To10;  // contact on each row, 0 for blank
    } cases[] = {
        {1, {0, 0, 0, 0, 1}},
        {3, {0, 0, 1, 2, 3}},
        {5, {1, 2, 3, 4, 5}},
        {7, {3, 4, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        ScriptedConsole sc;
        drawLastFiveFrame(sc.console);
        const QsoLog log = logOf(c.contacts);
        // Puts the empty-log notice on row 11 first, so the checks after the loop prove that the
        // second call removes it and spares the right border.
        showLastFive(sc.console, QsoLog{}, 1);
        showLastFive(sc.console, log, c.contacts + 1);
        for (int row = 6; row <= 10; ++row) {
            const int contact = c.rows6To10[static_cast<std::size_t>(row - 6)];
            const std::string where =
                std::to_string(c.contacts) + " contacts, row " + std::to_string(row);
            if (contact == 0) {
                EXPECT_EQ(inside(sc, row), kBlankLine) << where;
            } else {
                EXPECT_EQ(sc.text(row, 15, 4), formatSerial(contact)) << where;
                EXPECT_EQ(trim(sc.text(row, 31, 10)), "K" + std::to_string(contact)) << where;
            }
        }
        // The new-file notice is gone once there are contacts.
        EXPECT_EQ(inside(sc, 11), kBlankLine) << c.contacts;
        EXPECT_EQ(sc.text(11, 54, 1), std::string(1, static_cast<char>(179)));
    }
}

TEST(LastFive, EmptyLogShowsTheNewFileNotice) {
    ScriptedConsole sc;
    drawLastFiveFrame(sc.console);
    showLastFive(sc.console, QsoLog{}, 1);
    EXPECT_EQ(sc.text(11, 12, 33), "New File ... no previous contacts");
    EXPECT_EQ(sc.colour(11, 12), 7);
    for (int row = 6; row <= 10; ++row) EXPECT_EQ(inside(sc, row), kBlankLine);
}

TEST(LastFive, SerialOfFiveDigitsShowsItsFirstFour) {
    ScriptedConsole sc;
    // Ten thousand contacts are the fewest that bring a five-digit serial into the four-column
    // field; 9999 on the row above still fits.
    const QsoLog log = logOf(10000);
    showLastFive(sc.console, log, 10001);
    EXPECT_EQ(sc.text(10, 15, 4), "1000");
    EXPECT_EQ(sc.text(9, 15, 4), "9999");
}

TEST(LastFive, NextSerialPastTheLogShowsTheLogsEnd) {
    ScriptedConsole sc;
    // A next number of 9 would suggest eight contacts, but the log holds two, so the rows end at
    // the log's own last contact.
    showLastFive(sc.console, logOf(2), 9);
    EXPECT_EQ(sc.text(10, 15, 4), "0002");
    EXPECT_EQ(sc.text(9, 15, 4), "0001");
}

}  // namespace
}  // namespace logvane

namespace logvane {
namespace {

// A duplicate's line has a colour of its own, in the window and in the browse alike, chosen or
// not; every other line keeps the normal colours.
TEST(LastFive, DuplicatesHaveTheirOwnColourWhereverTheWindowShowsThem) {
    QsoLog log;
    // The third call differs from the first only by a trailing blank and still counts as a
    // duplicate. The first appearance of a call keeps the normal colour; only the later ones
    // change.
    for (const char* call : {"K1AA", "W1AW", "K1AA ", "N0AX", "W1AW"}) {
        QsoRecord record;
        record.setCallsign(call);
        record.setSection("CT");
        log.append(record);
    }
    const bool duplicate[] = {false, false, true, false, true};  // rows 6 to 10
    ScriptedConsole sc;
    showLastFive(sc.console, log, 6);
    for (int i = 0; i < 5; ++i)
        for (int column : {2, 31, 52})
            EXPECT_EQ(sc.colour(6 + i, column), duplicate[i] ? kDuplicateColour : 7) << i;
    EXPECT_EQ(sc.console.foreground(), 7);

    // Contact 3 is a duplicate and contact 4 is not, so both kinds are tried as the chosen line.
    // Choosing sets the background to 7 either way, but the foreground turns to 0 only for the
    // line that is no duplicate.
    for (std::size_t chosen : {3u, 4u}) {
        BrowseView view(log.size());
        view.choose(static_cast<long long>(chosen));
        showLogBrowse(sc.console, log, view);
        for (int i = 0; i < 5; ++i) {
            // Contacts are chosen by a number from 1, while i counts rows from 0.
            const bool isChosen = static_cast<std::size_t>(i + 1) == chosen;
            const Cell& cell = sc.screen().at(6 + i, 31);
            EXPECT_EQ(cell.fg, duplicate[i] ? kDuplicateColour : (isChosen ? 0 : 7)) << chosen << i;
            EXPECT_EQ(cell.bg, isChosen ? 7 : 0) << chosen << i;
        }
    }
}

}  // namespace
}  // namespace logvane
