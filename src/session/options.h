#pragma once
// The program's own options, taken off the front of the argument list before the operator's
// words (log name and offset) are assembled.

#include <string>
#include <vector>

#include "config/option_table.h"
#include "console/network.h"
#include "session/run_logvane.h"

namespace logvane {

// Where the radio is reached (hamlib's model number, port and speed); no radio when not
// enabled.
struct RadioSettings {
    bool enabled = false;
    int model = 2;  // 2: "NET rigctl", a rigctld over the network
    bool modelGiven = false;
    std::string port;  // serial device, or HOST:PORT for model 2; empty: the default
    int speed = 0;     // serial speed in baud; 0: the model's own
    // The port to open: `port`, or localhost:4532 for model 2 when none was given.
    std::string portOrDefault() const;
};

// Where the live score goes ([score_post]); nothing is posted when not enabled.
struct ScorePostSettings {
    bool enabled = false;
    std::string url, user;
    std::string password;  // read from password_file; never shown, logged or written
};

struct CommandLine {
    RunOptions run;
    RadioSettings radio;
    NetworkSettings network;      // from the config file's [network]
    ScorePostSettings scorePost;  // from the config file's [score_post]
    bool help = false, version = false, mute = false;
    std::string printerPath;     // empty: the log's own printer file
    std::string rules;           // --rules as given; empty when not given
    bool sectionsGiven = false;  // --sections was given (run.rules has its list): it wins
    std::string configPath;      // --config FILE; empty: the file is looked for
    bool noConfig = false;       // --no-config: no file is read
    std::string words;           // the operator's words joined by single blanks, case kept
    std::string error;           // one line for stderr when the arguments are refused
};

// Parses the arguments after the program name. Options come first and keep their case; "--"
// or the first argument that does not begin with "-" ends them. "-h" is "--help", "-v" and
// "-V" are "--version"; any other "-" and a letter is refused ("-5" is a word, the offset). An
// option's value is the next argument or the text after "=". An unknown option or a missing or bad
// value sets `error` and leaves the rest unparsed.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The option table's rows, for the help and the manual page.
std::vector<cli::OptionInfo> optionInfo();

// Usage and options, several lines, for --help.
std::string helpText();

// "logvane VERSION", for --version.
std::string versionText();

}  // namespace logvane
