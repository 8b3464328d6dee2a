#pragma once
// The command line of logvane-export: a command, the log's name and options.

#include <optional>
#include <string>
#include <vector>

#include "config/option_table.h"
#include "contest/cabrillo_category.h"
#include "contest/contest_period.h"
#include "contest/rules.h"

namespace logvane {

enum class ExportCommand { kCabrillo, kAdif, kSummary, kCheck, kHistory, kReport };

struct ExportOptions {
    bool help = false, version = false;
    ExportCommand command = ExportCommand::kCabrillo;
    std::string dataFile;
    std::vector<std::string> historyLogs;  // history: every log named, oldest first
    Date start{};
    bool startGiven = false;          // --start given; else the date comes from the log
    std::string mode;                 // "CW" or "PH"; cabrillo and adif only; empty: not given
    CategoryChoices categoryChoices;  // cabrillo: the category given; the rest follows
    std::string name, email, club;    // empty: not given
    std::vector<std::string> soapbox;
    std::string rules = "1990";     // the rules in force: "1990" or "current"
    std::string sections = "1990";  // the section list: follows the rules unless given
    bool rulesGiven = false, sectionsGiven = false;
    // The command line or the config file named the rules or the section list; else the
    // log's own are used.
    bool rulesNamed = false;
    std::string networkNode;  // [network] node in the config file: this log's node's name
    std::string configPath;   // --config FILE; empty: the file is looked for
    bool noConfig = false;    // --no-config
    std::string output;       // empty: standard output
    // One line for stderr naming the option or argument at fault; empty when accepted.
    std::string error;
};

// Parses the arguments after the program name: "--help" or "--version" alone, or a command
// (cabrillo, adif, summary), DATAFILE and options in any order; "--" ends the options. A
// value is the next argument or the text after "=". Everything the command needs is checked
// here (dates, modes, categories, a value without control characters) so that a refused
// command line leaves no file behind.
ExportOptions parseExportOptions(const std::vector<std::string>& args);

// The option table's rows, for the help and the manual page.
std::vector<cli::OptionInfo> exportOptionInfo();

// Usage, commands and options, for --help.
std::string exportHelpText();

}  // namespace logvane
