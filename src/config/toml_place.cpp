/*
 * Finds the key at a line by walking the text from the top, because a line's meaning depends on
 * the table header and any open string or bracket above it. Lines outside a value are read as a
 * header or a "key = value", and lines inside one only move the value towards its end. Both paths
 * update a single Scan, so lines must be fed in order and none skipped. Values are followed just
 * far enough to see where they end; they are not checked.
 */
#include "config/toml_place.h"

#include <cctype>
#include <optional>

namespace logvane::config {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The cast is needed because isalnum is undefined for negative values, which bytes beyond ASCII
// are where char is signed.
bool isBare(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

void skipBlanks(std::string_view line, std::size_t& at) {
    while (at < line.size() && isBlank(line[at])) ++at;
}

// A key as written at `at` (bare, quoted or dotted, "station.name"), quotes taken off; nothing
// when no key starts there.
std::optional<std::string> readKey(std::string_view line, std::size_t& at) {
    std::string key;
    for (;;) {
        skipBlanks(line, at);
        if (at >= line.size()) return std::nullopt;
        const char c = line[at];
        if (c == '"' || c == '\'') {
            std::size_t end = at + 1;
            // A backslash hides the next character in double quotes only; single quotes have no
            // escapes. The step of 2 may pass the end of the line, hence the >= test below.
            while (end < line.size() && line[end] != c)
                end += c == '"' && line[end] == '\\' ? 2 : 1;
            if (end >= line.size()) return std::nullopt;
            key += line.substr(at + 1, end - at - 1);
            at = end + 1;
        } else if (isBare(c)) {
            const std::size_t start = at;
            while (at < line.size() && isBare(line[at])) ++at;
            key += line.substr(start, at - start);
        } else {
            return std::nullopt;
        }
        skipBlanks(line, at);
        // Blanks around dots are dropped: "station . name = 1" gives "station.name" and leaves
        // `at` on the '='.
        if (at >= line.size() || line[at] != '.') return key;
        key += '.';
        ++at;
    }
}

// What the lines before have left open: a multi-line string, brackets of a value.
struct Scan {
    std::string table;
    std::string valueKey;  // the key whose value is being read
    enum { None, Basic, Literal } longString = None;
    int depth = 0;
    // While this holds, the next line continues valueKey's value and must not be read as a key or
    // header.
    bool inValue() const { return longString != None || depth > 0; }
};

// Follows a value from `at` to the end of its line.
void scanValue(std::string_view line, std::size_t at, Scan& scan) {
    while (at < line.size()) {
        if (scan.longString != Scan::None) {
            const char quote = scan.longString == Scan::Basic ? '"' : '\'';
            if (scan.longString == Scan::Basic && line[at] == '\\') {
                at += 2;
            } else if (line.substr(at, 3) == std::string(3, quote)) {
                // A string may end in quotes of its own before the closing three, so the whole run
                // is eaten; a fourth quote left over would seem to open a new string.
                scan.longString = Scan::None;
                at += 3;
                while (at < line.size() && line[at] == quote) ++at;
            } else {
                ++at;
            }
            continue;
        }
        const char c = line[at];
        if (c == '#') return;
        if (c == '"' || c == '\'') {
            // Three quotes are tested before one, or they would read as an empty string followed
            // by an opening quote.
            if (line.substr(at, 3) == std::string(3, c)) {
                scan.longString = c == '"' ? Scan::Basic : Scan::Literal;
                at += 3;
                continue;
            }
            ++at;
            while (at < line.size() && line[at] != c) at += c == '"' && line[at] == '\\' ? 2 : 1;
            ++at;
            continue;
        }
        if (c == '[' || c == '{') ++scan.depth;
        // A stray closing bracket must not take depth below zero, or a later opening one would go
        // unnoticed.
        if ((c == ']' || c == '}') && scan.depth > 0) --scan.depth;
        ++at;
    }
}

// The key that line sets, when it starts one ("key = ..."); empty otherwise. A table header
// changes the scan's table instead.
std::string keyOfLine(std::string_view line, Scan& scan) {
    std::size_t at = 0;
    skipBlanks(line, at);
    if (at >= line.size() || line[at] == '#') return {};
    if (line[at] == '[') {
        at += line.substr(at, 2) == "[[" ? 2 : 1;
        std::optional<std::string> name = readKey(line, at);
        // A malformed header clears the table, so keys below it are not credited to the table
        // before.
        scan.table = name && at < line.size() && line[at] == ']' ? *name : std::string{};
        return {};
    }
    std::optional<std::string> key = readKey(line, at);
    if (!key || at >= line.size() || line[at] != '=') return {};
    scanValue(line, at + 1, scan);
    scan.valueKey = *key;
    return *key;
}

}  // namespace

std::string keyAtLine(std::string_view text, long line) {
    Scan scan;
    for (long number = 1; number <= line; ++number) {
        const std::size_t end = text.find('\n');
        const std::string_view here = text.substr(0, end);
        const bool last = end == std::string_view::npos;
        text.remove_prefix(last ? text.size() : end + 1);
        std::string key;
        if (scan.inValue()) {
            key = scan.valueKey;
            scanValue(here, 0, scan);
        } else {
            key = keyOfLine(here, scan);
        }
        if (number == line) return key.empty() || scan.table.empty() ? key : scan.table + "." + key;
        if (last) break;
    }
    // Reached when `line` is below 1 or past the end of the text.
    return {};
}

}  // namespace logvane::config
