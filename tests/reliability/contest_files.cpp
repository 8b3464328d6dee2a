/*
 * Turns the bytes of a log and of its state file into contacts and counts that a test can compare.
 * The path versions only load the file and hand it to the byte parsers, which the crash test also
 * calls directly on text it builds or cuts from a note. The contacts from parseLogFile go into
 * recount, whose result is set against what parseStateCounts finds. Nothing is kept between calls.
 */
#include "contest_files.h"

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace logvane {
namespace {

// Trims spaces at both ends and keeps those inside; a column of nothing but spaces gives an empty
// text.
std::string field(const std::string& line, std::size_t from, std::size_t width) {
    std::string text = line.substr(from, width);
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

LogFileContents readLogFile(const std::string& path) { return parseLogFile(readBytes(path)); }

LogFileContents parseLogFile(const std::string& bytes) {
    LogFileContents log;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            log.fault = "line " + std::to_string(log.lines.size() + 1) + " has no line end";
            break;
        }
        std::string line = bytes.substr(at, end - at);
        if (line.size() != 51 && log.fault.empty())
            log.fault = "line " + std::to_string(log.lines.size() + 1) + " is " +
                        std::to_string(line.size()) + " characters long";
        // Columns: band mark, time mark, UTC time, number, precedence, call, check, section.
        log.contacts.push_back({field(line, 19, 4), field(line, 25, 2), field(line, 29, 10),
                                field(line, 41, 2), field(line, 45, 6)});
        log.lines.push_back(std::move(line));
        at = end + 2;
    }
    return log;
}

// Calls A, B, A with sections X, X, Y give next serial 4, 2 valid contacts, 1 multiplier and score
// 1 * 2 * 2 = 4. The repeated A still uses up a serial, but its new section Y is not counted. An n
// beyond the list counts the whole list.
Counts recount(const std::vector<LoggedContact>& contacts, std::size_t n) {
    Counts counts;
    std::set<std::string> calls, sections;
    for (std::size_t i = 0; i < n && i < contacts.size(); ++i) {
        ++counts.nextSerial;
        if (!calls.insert(contacts[i].callsign).second) continue;
        ++counts.validQsos;
        if (sections.insert(contacts[i].section).second) ++counts.multipliers;
    }
    counts.score = counts.multipliers * counts.validQsos * 2;
    return counts;
}

std::optional<Counts> readStateCounts(const std::string& path) {
    return parseStateCounts(readBytes(path));
}

std::optional<Counts> parseStateCounts(std::string bytes) {
    // A file cut before its line end is refused here, which also guarantees the two characters
    // removed next.
    if (!bytes.ends_with("\r\n")) return std::nullopt;
    bytes.resize(bytes.size() - 2);
    std::vector<std::string> items;
    std::stringstream in(bytes);
    // The split ignores quotes, so a comma inside a quoted text makes a ninth item and the file is
    // refused.
    for (std::string item; std::getline(in, item, ',');) items.push_back(item);
    if (items.size() != 8) return std::nullopt;
    // The length test keeps a lone quote mark from passing as both the opening and the closing
    // one.
    for (std::size_t i = 4; i < 8; ++i)
        if (items[i].size() < 2 || items[i].front() != '"' || items[i].back() != '"')
            return std::nullopt;
    long long numbers[4];
    for (std::size_t i = 0; i < 4; ++i) {
        // Digits only: signs, blanks and empty items are refused before the conversion, which
        // would otherwise accept a sign or leading blanks.
        if (items[i].empty() || items[i].find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        numbers[i] = std::stoll(items[i]);
    }
    // The file's order is the member order of Counts, so reordering either one would mix up the
    // numbers.
    return Counts{numbers[0], numbers[1], numbers[2], numbers[3]};
}

std::string describe(const Counts& c) {
    return std::to_string(c.nextSerial) + "/" + std::to_string(c.multipliers) + "/" +
           std::to_string(c.validQsos) + "/" + std::to_string(c.score);
}

std::string describe(const std::optional<Counts>& counts) {
    return counts ? describe(*counts) : "(no readable state file)";
}

}  // namespace logvane
