#pragma once
// The command line of logvane-export: a command, the log's name and options.

#include <optional>
#include <string>
#include <vector>

#include "contest/contest_period.h"

namespace logvane {

enum class ExportCommand { kCabrillo, kAdif, kSummary };

struct ExportOptions {
    bool help = false, version = false;
    ExportCommand command = ExportCommand::kCabrillo;
    std::string dataFile;
    Date start{};
    std::string mode;                    // "CW" or "PH"; cabrillo and adif only
    std::string power = "HIGH";          // the unlimited category unless told otherwise
    std::string category = "SINGLE-OP";  // CATEGORY-OPERATOR
    std::string name, email, club;
    std::vector<std::string> soapbox;
    std::string sections = "1990";
    std::string output;  // empty: standard output
    // One line for stderr naming the option or argument at fault; empty when accepted.
    std::string error;
};

// Parses the arguments after the program name: "--help" or "--version" alone, or a command
// (cabrillo, adif, summary), DATAFILE and options in any order; "--" ends the options. A
// value is the next argument or the text after "=". Everything the command needs is checked
// here (dates, modes, categories, a value without control characters) so that a refused
// command line leaves no file behind.
ExportOptions parseExportOptions(const std::vector<std::string>& args);

// Usage, commands and options, for --help.
std::string exportHelpText();

}  // namespace logvane
