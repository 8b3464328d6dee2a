/*
 * Formats contacts as fixed-width lines and draws up to five of them, the newest lowest, for one
 * log or for a station of several computers. lastFiveLine builds the text; showLastFive and
 * showStationLastFive blank rows, then walk upwards from the newest contact and colour the
 * duplicates. The heading and box are drawn separately from the contents. Drawing the box clears
 * its inside, so the contents must follow it.
 */
#include "screen/last_five.h"

#include <algorithm>
#include <string>

#include "screen/box.h"

namespace logvane {
namespace {

constexpr int kTop = 4;
constexpr int kLeft = 1;
constexpr std::string_view kHeading = " Band  Time # Tx  # Rcv Prec Callsign    CK  SEC  ";
constexpr int kInnerWidth = static_cast<int>(kHeading.size()) + 2;
constexpr std::size_t kLineWidth = 51;
constexpr int kNewestRow = kTop + 6;
constexpr int kShown = 5;
// The section's first column, and where a node's name goes after it.
constexpr std::size_t kSectionColumn = 47;
constexpr std::size_t kNodeColumn = 51;

}  // namespace

std::string lastFiveLine(const QsoRecord& record, long long serial) {
    // Screen column where each field begins, the line itself starting at column 2.
    struct Field {
        int column;
        std::size_t width;
        std::string_view text;
    };
    // Kept in a named string because fields holds only a view of it, which must stay valid through
    // the loop below.
    const std::string serialText = formatSerial(serial);
    const Field fields[] = {{3, 4, record.bandMark()},    {9, 4, record.utcTime()},
                            {15, 4, serialText},          {21, 4, record.rcvdNumber()},
                            {27, 2, record.precedence()}, {31, 10, record.callsign()},
                            {43, 2, record.check()},      {47, 6, record.section()}};
    std::string line(kLineWidth, ' ');
    for (const Field& field : fields)
        line.replace(static_cast<std::size_t>(field.column - kLeft - 1), field.width,
                     fixedWidth(field.text, field.width));
    return line;
}

// Compares the position of the first contact having this call with the contact's own. With the
// same call at 3 and 7, index 7 is a duplicate (3 < 7) and index 3 is not (3 < 3 fails).
bool isDuplicateAt(const QsoLog& log, std::size_t index) {
    return log.firstWithCall(log.at(index).callsign()) < index;
}

void drawLastFiveFrame(ConsoleServices& console) {
    console.setColor(15, 0);
    console.locate(kTop, kLeft + 1);
    console.write(kHeading);
    console.setColor(13, 0);
    drawLastFiveBox(console);
}

void drawLastFiveBox(ConsoleServices& console) {
    drawBox(console, kTop + 1, kLeft, kInnerWidth, 6, " Last 5 Contacts ");
    console.setColor(7, 0);
}

void showLastFive(ConsoleServices& console, const QsoLog& log, long long nextSerial) {
    console.setColor(7, 0);
    if (nextSerial <= 1) {
        console.locate(kTop + 7, kLeft + 11);
        console.write("New File ... no previous contacts");
        return;
    }
    const std::string blanks(kLineWidth, ' ');
    // The range takes in row 11, which never holds a contact, because the new-file notice is
    // written there.
    for (int row = kTop + 3; row <= kTop + 7; ++row) {
        console.locate(row, kLeft + 1);
        console.write(blanks);
    }
    // nextSerial is one past the log's last index; a larger value must not index past it.
    long long serial = std::min<long long>(nextSerial - 1, static_cast<long long>(log.size()));
    // With 12 records and nextSerial 13, rows 10 down to 6 show contacts 12 to 8. A shorter log
    // ends the loop when serial reaches 0, as indexes start at 1.
    for (int row = kNewestRow; row > kNewestRow - kShown && serial >= 1; --row, --serial) {
        const std::size_t index = static_cast<std::size_t>(serial);
        console.locate(row, kLeft + 1);
        console.setColor(isDuplicateAt(log, index) ? kDuplicateColour : 7, 0);
        console.write(lastFiveLine(log.at(index), serial));
    }
    console.setColor(7, 0);
}

void showStationLastFive(ConsoleServices& console, const StationTally& station) {
    console.setColor(7, 0);
    if (station.size() == 0) {
        console.locate(kTop + 7, kLeft + 11);
        console.write("New File ... no previous contacts");
        return;
    }
    // One character wider than a plain line, since a node name may reach column 53.
    const std::string blanks(kInnerWidth, ' ');
    for (int row = kTop + 3; row <= kTop + 7; ++row) {
        console.locate(row, kLeft + 1);
        console.write(blanks);
    }
    std::size_t position = station.size();
    for (int row = kNewestRow; row > kNewestRow - kShown && position >= 1; --row, --position) {
        const StationContact contact = station.at(position);
        // position only walks the station's list; the number printed is the contact's own serial.
        std::string line = lastFiveLine(*contact.record, static_cast<long long>(contact.serial));
        const std::size_t section = trimView(contact.record->section()).size();
        // Leaves a blank between section and node. A section of up to three characters puts the
        // name at column 51 with room for 3; five characters give column 53 and room for 1; six
        // give 54, which is the border, and the name is left out.
        const std::size_t nodeAt = std::max<std::size_t>(kNodeColumn, kSectionColumn + section + 1);
        line.resize(kInnerWidth, ' ');
        if (nodeAt < kLeft + 1 + kInnerWidth) {
            const std::size_t room = kLeft + 1 + kInnerWidth - nodeAt;
            line.replace(nodeAt - kLeft - 1, room,
                         fixedWidth(station.nodeName(contact.node), room));
        }
        console.locate(row, kLeft + 1);
        console.setColor(contact.duplicate ? kDuplicateColour : 7, 0);
        console.write(line);
    }
    console.setColor(7, 0);
}

// Call this after drawLastFiveFrame: the heading's 50 characters run from column 2 to 51, and its
// last blank would wipe the "N".
void drawStationHeading(ConsoleServices& console) {
    console.setColor(15, 0);
    console.locate(kTop, static_cast<int>(kNodeColumn));
    console.write("Node");
    console.setColor(7, 0);
}

}  // namespace logvane
