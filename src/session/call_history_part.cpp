/*
 * Looks up the call in the entry line in a call history and uses what it finds in two ways: typed
 * shows a hint on row 15, and offerFill shows the check and section that the line still lacks.
 * Both lookups go through entryOf. shown_ remembers the hint on screen so that an unchanged one is
 * not redrawn. offered_ carries the fill from offerFill to takeFill, which copies it into the
 * exchange and then empties it.
 */
#include "session/call_history_part.h"

#include "console/messages.h"
#include "contest/exchange_parser.h"

namespace logvane {
namespace {

constexpr int kHintRow = 15;
constexpr int kHintColumn = 2;
constexpr std::size_t kHintWidth = 78;
constexpr int kLastQuestionColumn = 72;

// A field counts as missing both when the parser marked it not found and when it is blank.
bool lacks(const std::string& field) { return field == notFoundMarker || isBlankLine(field); }

}  // namespace

// Joins the two values with a blank only when both are present; with neither, the result is empty.
std::string HistoryFill::text() const {
    if (check.empty()) return section;
    if (section.empty()) return check;
    return check + " " + section;
}

CallHistoryPart::CallHistoryPart(ConsoleServices& console,
                                 std::shared_ptr<const CallHistory> history, std::size_t badLines,
                                 bool fill, const RunOptions& options, const SectionTable& sections)
    : console_(console),
      history_(std::move(history)),
      badLines_(badLines),
      fill_(fill),
      options_(options),
      sections_(sections) {}

void CallHistoryPart::start() {
    if (badLines_ == 0) return;
    const std::string text = "Call history: " + std::to_string(badLines_) +
                             (badLines_ == 1 ? " line" : " lines") + " could not be read";
    flashMessage(console_, text, std::chrono::seconds(2));
}

// Parses the line under the contest's rules and looks its call up in upper case. The result is
// null when the line has no call. parsed, if given, receives the exchange whether or not an entry
// was found.
const HistoryEntry* CallHistoryPart::entryOf(const std::string& line,
                                             ReceivedExchange* parsed) const {
    ReceivedExchange exchange = parseExchange(line, *options_.rules);
    const HistoryEntry* entry = exchange.callsign == notFoundMarker
                                    ? nullptr
                                    : history_->find(upperCased(exchange.callsign));
    // Moved out only after the lookup, which still needs the call sign.
    if (parsed) *parsed = std::move(exchange);
    return entry;
}

void CallHistoryPart::typed(const std::string& line, bool workedBeforeShown) {
    if (workedBeforeShown) {
        // Only the memory of the hint is dropped and the row is not touched. A later call then
        // draws the hint afresh instead of taking it as still shown.
        shown_.clear();
        return;
    }
    std::string text;
    if (const HistoryEntry* entry = entryOf(line, nullptr)) {
        text = "History:";
        if (!entry->check.empty()) text += " " + entry->check;
        if (!entry->section.empty()) text += " " + entry->section;
        if (!entry->userText.empty()) text += "  " + entry->userText;
        // Outside text goes to the screen as printable characters only, and within the row.
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
        // Starting at column 2, 78 characters end at column 79.
        text.resize(std::min(text.size(), kHintWidth));
    }
    if (text == shown_) return;
    CursorGuard guard(console_);
    writeBlanks(console_, kHintRow, 1, 80);
    // Set before the return below, so that a row just blanked is remembered as empty.
    shown_ = text;
    if (text.empty()) return;
    console_.locate(kHintRow, kHintColumn);
    console_.setColor(kHistoryColour, 0);
    console_.write(text);
    console_.setColor(7, 0);
}

void CallHistoryPart::clearRow() {
    if (shown_.empty()) return;
    shown_.clear();
    CursorGuard guard(console_);
    writeBlanks(console_, kHintRow, 1, 80);
}

HistoryFill CallHistoryPart::fillFor(const std::string& line) const {
    HistoryFill fill;
    if (!fill_) return fill;
    ReceivedExchange parsed;
    const HistoryEntry* entry = entryOf(line, &parsed);
    if (!entry) return fill;
    if (lacks(parsed.check)) fill.check = entry->check;
    // A section is offered only if the section table knows it, while the check is taken over as
    // the history has it.
    if (lacks(parsed.section) && !entry->section.empty() && sections_.findSection(entry->section))
        fill.section = entry->section;
    return fill;
}

// Shows the fill on row 14 from column and returns the column for the question after it. A fill of
// 5 characters at column 20 puts the question at 26, one blank after the text. Without a fill the
// column comes back unchanged.
int CallHistoryPart::offerFill(const std::string& line, int column) {
    offered_ = fillFor(line);
    if (offered_.empty()) return column;
    const std::string text = offered_.text();
    const int question = column + static_cast<int>(text.size()) + 1;
    // "(Y/N) _" and the answer written over it end by column 79, as without a fill.
    if (question > kLastQuestionColumn) {
        // Dropped as well as not drawn, so takeFill cannot add values that were never shown.
        offered_ = {};
        return column;
    }
    console_.locate(14, column);
    console_.setColor(kHistoryColour, 0);
    console_.write(text);
    console_.setColor(7, 0);
    return question;
}

// Tests each field again, so a value already in the exchange is never replaced. Emptying the offer
// afterwards keeps it from being applied to a later contact.
void CallHistoryPart::takeFill(ReceivedExchange& exchange) {
    if (!offered_.check.empty() && lacks(exchange.check)) exchange.check = offered_.check;
    if (!offered_.section.empty() && lacks(exchange.section)) exchange.section = offered_.section;
    offered_ = {};
}

}  // namespace logvane
