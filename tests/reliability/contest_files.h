#pragma once
// The two files of a log read back from outside the program, and the counts the contest rules
// give for its lines, worked out here on their own so that a test does not grade the program
// with its own code.

#include <optional>
#include <string>
#include <vector>

namespace logvane {

// One contact as its log line holds it (fields trimmed).
struct LoggedContact {
    std::string number, precedence, callsign, check, section;
};

struct LogFileContents {
    std::vector<std::string> lines;  // without their CR LF
    std::vector<LoggedContact> contacts;
    // Empty when every line is a whole 51-character line ended by CR LF; else what is wrong.
    std::string fault;
};

// Reads `path`; a missing file is an empty log.
LogFileContents readLogFile(const std::string& path);
// The same from the file's bytes.
LogFileContents parseLogFile(const std::string& bytes);

struct Counts {
    long long nextSerial = 1, multipliers = 0, validQsos = 0, score = 0;
    friend bool operator==(const Counts&, const Counts&) = default;
};

// Counts of the first `n` contacts: a call logged before is a duplicate and counts nothing, a
// section is a multiplier the first time a counted contact brings it.
Counts recount(const std::vector<LoggedContact>& contacts, std::size_t n);

// The four numbers at the front of the state file, or none when it is missing or not four
// numbers and four quoted texts.
std::optional<Counts> readStateCounts(const std::string& path);
// The same from the file's bytes.
std::optional<Counts> parseStateCounts(std::string bytes);

// "nextSerial/multipliers/valid/score", for messages.
std::string describe(const Counts& counts);
std::string describe(const std::optional<Counts>& counts);

// The whole bytes of a file, empty when it cannot be read.
std::string readBytes(const std::string& path);

}  // namespace logvane
