/*
 * Reads comma-separated station records into a map keyed by call, and writes such records out
 * again. Reading goes line by line: a heading line sets where each column sits, and the lines
 * after it are picked apart by those positions until another heading replaces them. The split
 * fields are views into the caller's text; what an entry keeps is copied into strings.
 */
#include "contest/call_history.h"

#include <algorithm>

#include "contest/exchange_parser.h"

namespace logvane {
namespace {

// Compared exactly, capitals included, unlike the column names that follow it.
constexpr std::string_view kOrderMark = "!!Order!!";
constexpr std::size_t kLongestCall = 15;

// Splits at commas, each field trimmed of blanks and TABs.
void splitFields(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    for (;;) {
        const std::size_t comma = line.find(',');
        fields.push_back(trimView(line.substr(0, comma)));
        if (comma == std::string_view::npos) return;
        line.remove_prefix(comma + 1);
    }
}

// Setting bit 0x20 folds the case of letters. It would also pair a few other characters, but the
// names looked for hold letters only, and those match nothing except their own two cases.
bool sameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x | 0x20) == (y | 0x20);
           });
}

bool isCallText(std::string_view call) {
    if (call.empty() || call.size() > kLongestCall) return false;
    return std::all_of(call.begin(), call.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/';
    });
}

// Where each column is on the lines after an "!!Order!!" line; npos for none.
struct Columns {
    std::size_t call = std::string_view::npos, check = std::string_view::npos,
                section = std::string_view::npos, userText = std::string_view::npos;
};

// Field 0 of the heading is the mark itself, which data lines lack, so positions move down by one:
// in "!!Order!!,Call,CK" Call is column 0 and CK column 1.
Columns columnsOf(const std::vector<std::string_view>& fields) {
    Columns columns;
    for (std::size_t i = 1; i < fields.size(); ++i) {
        const std::string_view name = fields[i];
        std::size_t* column = nullptr;
        if (sameWord(name, "Call"))
            column = &columns.call;
        else if (sameWord(name, "CK") || sameWord(name, "Check"))
            column = &columns.check;
        else if (sameWord(name, "Sect"))
            column = &columns.section;
        else if (sameWord(name, "UserText"))
            column = &columns.userText;
        // The first column of a name counts; a repeat is another column, ignored.
        if (column && *column == std::string_view::npos) *column = i - 1;
    }
    return columns;
}

// Gives an empty field both for a column the heading lacks (npos is never below the size) and for
// a line that ends early.
std::string_view field(const std::vector<std::string_view>& fields, std::size_t column) {
    return column < fields.size() ? fields[column] : std::string_view();
}

}  // namespace

CallHistory::Read CallHistory::fromText(std::string_view text, const SectionTable& sections) {
    Read read;
    std::optional<Columns> columns;
    bool namesCall = false;
    std::vector<std::string_view> fields;
    // One more than the line ends, for a last line without one; comments, headings and repeated
    // calls make this an upper bound.
    read.history.entries_.reserve(
        static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view trimmed = trimView(line);
        if (trimmed.empty() || trimmed.front() == '#') continue;
        splitFields(trimmed, fields);
        if (fields.front() == kOrderMark) {
            columns = columnsOf(fields);
            // Stays true once a heading has named Call. If a later heading leaves Call out, the
            // read still succeeds and the data lines under that heading count as bad.
            namesCall = namesCall || columns->call != std::string_view::npos;
            continue;
        }
        if (!columns || columns->call == std::string_view::npos) {
            ++read.badLines;
            continue;
        }
        std::string call = upperCased(field(fields, columns->call));
        if (!isCallText(call)) {
            ++read.badLines;
            continue;
        }
        HistoryEntry entry;
        const std::string_view check = field(fields, columns->check);
        if (isCheckToken(check)) entry.check = std::string(check);
        const std::string section = upperCased(field(fields, columns->section));
        if (!section.empty() && sections.findSection(section) != 0) entry.section = section;
        entry.userText = std::string(field(fields, columns->userText));
        // The entry is replaced whole, not merged: a later line without a check wipes the check an
        // earlier line gave.
        read.history.entries_.insert_or_assign(std::move(call), std::move(entry));
    }
    if (!namesCall) {
        // Starting afresh also drops the count of bad lines; no entry can have been stored without
        // a Call column.
        read = Read{};
        read.error = "has no !!Order!! line naming Call";
        return read;
    }
    return read;
}

std::vector<std::string> CallHistory::calls() const {
    std::vector<std::string> calls;
    calls.reserve(entries_.size());
    for (const auto& [call, entry] : entries_) calls.push_back(call);
    // The hash map keeps no order, so the sequence is made here.
    std::sort(calls.begin(), calls.end());
    return calls;
}

// The map's hash and comparison are transparent, so the view is looked up without building a
// string. The pointer leads into the map and must not outlive the history.
const HistoryEntry* CallHistory::find(std::string_view call) const {
    const auto found = entries_.find(call);
    return found == entries_.end() ? nullptr : &found->second;
}

// userText is not written, so it does not survive a trip through the file.
std::string historyFileText(const std::vector<std::pair<std::string, HistoryEntry>>& entries) {
    std::string text;
    appendHistoryHeader(text);
    for (const auto& [call, entry] : entries)
        appendHistoryLine(text, call, entry.check, entry.section);
    return text;
}

void appendHistoryHeader(std::string& text) { text += "!!Order!!,Call,CK,Sect\n"; }

void appendHistoryLine(std::string& text, std::string_view call, std::string_view check,
                       std::string_view section) {
    // The order must match the columns of appendHistoryHeader. Nothing is quoted, so a comma or
    // line end inside a field would shift or split the record when read back; an empty check just
    // leaves two commas side by side.
    text.append(call).append(1, ',').append(check).append(1, ',').append(section).append(1, '\n');
}

}  // namespace logvane
