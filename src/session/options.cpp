/*
 * Turns the argument list into a CommandLine and builds the help and version texts. One table,
 * kOptions, holds the spelling, value rule, help text and setter of the options; cli::parseOptions
 * works through it to fill the CommandLine, and optionInfo hands out the same rows for the help
 * and the manual page. parseCommandLine then joins the remaining words into one string and refuses
 * an offset that clashes with --utc-offset system. Nothing here opens a file or prints: a refusal
 * travels back in the error field, which the caller has to test before it uses the rest.
 */
#include "session/options.h"

#include <string>
#include <string_view>

#include "config/option_table.h"
#include "console/one_line.h"
#include "contest/check_partial.h"
#include "session/startup.h"

#ifndef LOGVANE_VERSION
// Stands in when the build defines no version. A definition from the build has to expand to a
// string literal, quotes included, because versionText appends it to a std::string.
#define LOGVANE_VERSION "unknown"
#endif

namespace logvane {
namespace {

using cli::Check;
using cli::Value;

// Named apart from the table so that the assertion below can test how it ends. The path has to
// stay the last thing in the text, without a full stop after it.
constexpr std::string_view kScpHelp =
    "check partial: while the received line is typed, row 3\n"
    "shows the calls that contain its last word (3 or more\n"
    "characters), those in the log first in red, then those\n"
    "of FILE, a list of one call a line (\"#\" lines are\n"
    "skipped); the default FILE is Debian's hamradio-files\n"
    "list, /usr/share/hamradio-files/MASTER.SCP";
// The help spells the path out by hand, while PartialCalls::loadList falls back on the constant.
// Comparing the two at compile time stops the build when one is changed without the other.
static_assert(kScpHelp.ends_with(kDefaultCheckPartialPath));

// Options come first: the operator's words (the log name and the offset) end them.
constexpr cli::Grammar kGrammar{.wordsEndOptions = true, .helpColumn = 25};

// Each row pairs a description with a setter that stores the value in the CommandLine it is
// handed; "--" has no setter because it stores nothing. Setters of options without a value ignore
// their second argument. The setters only record what was asked for, so whether a file can be read
// or a radio reached comes out later, in the start-up code. In a new row the designated fields
// have to follow the order in which the struct declares them, or it does not compile.
const cli::Option<CommandLine> kOptions[] = {
    {{.name = "--rules",
      .value = Value::kRequired,
      .valueName = "1990|current",
      .check = Check::kChoice,
      .needs = "1990 or current",
      .configKey = "rules",
      .help = "the contest's rules: 1990 (the default) or current,\n"
              "today's sections and precedences",
      .more = "1990 has the built-in 77 sections and the precedences A, B and Q; current has "
              "today's 85 sections and the precedences Q (single operator, QRP), A (single "
              "operator, low power), B (single operator, high power), U (single operator, "
              "unlimited), M (multi-operator) and S (school club). With current a missing or "
              "wrong precedence is asked for with \"Please enter precedence (Q, A, B, U, M or "
              "S): \", and a retired section abbreviation (MAR, GTA, NT, NWT, YU/NWT, PQ, ON on "
              "its own) is asked for again with what replaced it, for example \"MAR is now NB "
              "or NS.\". Sections are matched exactly. Call signs on the line are taken in "
              "today's shapes: one to three digits, and one \"/\" with a suffix of one to four "
              "letters or digits (K2N, W1PHD/M, KJ5SA/QRP, K1ABC/4, W100AW); 1990 keeps its own "
              "test. A log keeps the rules and the section list it was started under "
              "(DataFile.RUL): a resume goes by them, and a start that names others (--rules, "
              "--sections, or rules or sections in logvane.toml) is refused with both named and "
              "exit status 2."},
     [](CommandLine& cl, const std::string& value) { cl.rules = value; }},
    {{.name = "--config",
      .value = Value::kRequired,
      .valueName = "FILE",
      .needs = "a file name",
      .help = "read the station config FILE; the default is\n"
              "logvane.toml in this folder, else\n"
              "$XDG_CONFIG_HOME/logvane/logvane.toml (~/.config/...);\n"
              "options given here win over it",
      .manual = "read the station config FILE; the default is logvane.toml in the log's "
                "folder, else $XDG_CONFIG_HOME/logvane/logvane.toml (~/.config/logvane/). "
                "Options given on the command line win over it. See logvane.toml(5)"},
     [](CommandLine& cl, const std::string& value) { cl.configPath = value; }},
    {{.name = "--no-config", .help = "read no config file"},
     [](CommandLine& cl, const std::string&) { cl.noConfig = true; }},
    {{.name = "--help",
      .aliases = "-h",
      .help = "show this text and end",
      .manual = "show the usage and the options, and end"},
     [](CommandLine& cl, const std::string&) { cl.help = true; }},
    {{.name = "--version", .aliases = "-v -V", .help = "show the version and end"},
     [](CommandLine& cl, const std::string&) { cl.version = true; }},
    {{.name = "--mute",
      .configKey = "mute",
      .help = "sound no tones; refusals flash the screen instead",
      .more = "Each tone that marks a refusal or an error (and the alert) flashes the screen "
              "where the terminal can flash; the F1 and band change notices and the quit "
              "question stay quiet."},
     [](CommandLine& cl, const std::string&) { cl.mute = true; }},
    {{.name = "--printer",
      .value = Value::kRequired,
      .valueName = "PATH",
      .needs = "a file or device path",
      .configKey = "printer",
      .help = "print the printer log to PATH (a device or a file);\n"
              "the default is DataFile.PRN",
      .more = "A line printer device is, for example, /dev/usb/lp0. A PATH that is the log or "
              "its state file, by any name, is refused at start."},
     [](CommandLine& cl, const std::string& value) { cl.printerPath = value; }},
    {{.name = "--sections",
      .value = Value::kRequired,
      .valueName = "1990|current",
      .check = Check::kChoice,
      .needs = "1990 or current",
      .configKey = "sections",
      .help = "the ARRL section list: 1990, the built-in 77 (the\n"
              "default), or current, today's 85 in an 11-column grid",
      .more = "Today's 85 are 71 ARRL and 14 RAC sections; the eleventh column of the grid "
              "starts at column 71. The default is that of --rules, and --sections wins when "
              "both are given: --rules 1990 --sections current keeps the 1990 precedences "
              "with today's sections. A log can be resumed with either list; a logged section "
              "that the chosen list lacks marks nothing in the grid."},
     [](CommandLine& cl, const std::string& value) {
         // Swaps the section list and keeps the precedences: the name of the rule set in use goes
         // back in with the new list, so run.rules has to point at a rule set already. --rules
         // only stores its text in cl.rules and leaves run.rules alone, so the order of the two
         // options on the command line makes no difference here.
         cl.run.rules = &contestRules(cl.run.rules->name, value);
         // Needed because run.rules cannot tell a list that was asked for from the default:
         // --sections 1990 and no option at all both leave the 1990 list. Code that applies
         // cl.rules afterwards has to look at this flag to keep the operator's choice.
         cl.sectionsGiven = true;
     }},
    {{.name = "--utc-offset",
      .value = Value::kRequired,
      .valueName = "system",
      .check = Check::kChoice,
      .needs = "system",
      .configKey = "utc_offset",
      .help = "take the UTC offset from the system's time zone, and\n"
              "give no offset after DataFile",
      .more = "The offset is that of the time zone for the moment the program starts, summer "
              "time included, and it is not asked for. Without it, an offset that differs from "
              "the time zone's is questioned at start-up: \"System clock: UTC 03:15 = local + "
              "6, but +0 gives 21:15. Use +6? (Y/N)\"; Y takes the time zone's, any other key "
              "keeps the one given. An offset given after DataFile wins over utc_offset in "
              "logvane.toml."},
     [](CommandLine& cl, const std::string&) { cl.run.utcOffsetFromSystem = true; }},
    {{.name = "--scp",
      .value = Value::kAfterEquals,
      .valueName = "FILE",
      .needs = "a file name",
      .configKey = "scp",
      .help = kScpHelp,
      .more = "Row 3 shows as many calls as fit in 78 columns, those of the list in "
              "alphabetical order. Lines of the list are trimmed and raised to capitals. The "
              "FILE can only be given after \"=\": the word after a bare --scp is the log name. "
              "A list that is missing, unreadable or empty is said on row 23 at start-up; a "
              "key goes on without it, and the program then ends with status 1 even after a "
              "confirmed quit."},
     [](CommandLine& cl, const std::string& file) {
         // Giving the option is enough to switch check partial on, with or without a file.
         cl.run.scp = true;
         // --scp=calls.txt stores the name; a bare --scp arrives with an empty value, which leaves
         // scpFile as it was. An empty scpFile is a valid state, since loadList takes an empty
         // path to mean the default list.
         if (!file.empty()) cl.run.scpFile = file;
     }},
    {{.name = "--history",
      .value = Value::kRequired,
      .valueName = "FILE",
      .needs = "a file name",
      .configKey = "history",
      .help = "a call history: once the typed call is in FILE, row 15\n"
              "shows its check and section, and Enter takes those the\n"
              "line lacks (the (Y/N) line shows them); calls one\n"
              "character away are listed on row 3",
      .more = "FILE is in the shared comma-separated format: \"#\" lines are comments, and a "
              "line \"!!Order!!,Call,CK,Sect,UserText\" names the columns of the lines after it "
              "(any order; other columns are ignored). A history never gives the number or the "
              "precedence, and a typed check or section always wins. A FILE that cannot be "
              "read, or that has no !!Order!! line naming Call, stops the start with status 2; "
              "lines that cannot be read are counted, and the count is said on row 13."},
     [](CommandLine& cl, const std::string& file) { cl.run.historyFile = file; }},
    {{.name = "--rig",
      .configKey = "[radio]",
      .help = "read band, frequency and mode from a radio: model 2,\n"
              "a rigctld at localhost:4532, unless the options\n"
              "below say otherwise",
      .more = "The band follows the radio through hamlib, and each contact's frequency goes to "
              "DataFile.FRQ. A build without hamlib refuses the radio options."},
     [](CommandLine& cl, const std::string&) { cl.radio.enabled = true; }},
    {{.name = "--rig-model",
      .value = Value::kRequired,
      .valueName = "N",
      .check = Check::kPositiveNumber,
      .needs = "a hamlib model number",
      .configKey = "radio.model",
      .help = "the radio's hamlib model number (2: NET rigctl)",
      .more = "The numbers are those rigctl --list shows. Switches the radio on."},
     [](CommandLine& cl, const std::string& value) {
         // stoi throws on text that does not start with a number, so this conversion leans on the
         // kPositiveNumber check in the row above; the speed below does the same.
         cl.radio.model = std::stoi(value);
         // The model is 2 by default, so its value alone cannot show whether --rig-model 2 was
         // typed or nothing was.
         cl.radio.modelGiven = true;
         // Naming a model asks for a radio by itself, so --rig is not needed beside it. The port
         // and speed options follow the same rule.
         cl.radio.enabled = true;
     }},
    {{.name = "--rig-port",
      .value = Value::kRequired,
      .valueName = "PORT",
      .needs = "a serial device or HOST:PORT",
      .configKey = "radio.port",
      .help = "its serial device, or HOST:PORT for model 2",
      .more = "Switches the radio on."},
     [](CommandLine& cl, const std::string& value) {
         cl.radio.port = value;
         cl.radio.enabled = true;
     }},
    {{.name = "--rig-speed",
      .value = Value::kRequired,
      .valueName = "BAUD",
      .check = Check::kPositiveNumber,
      .needs = "a speed in baud",
      .configKey = "radio.speed",
      .help = "its serial speed",
      .more = "Switches the radio on."},
     [](CommandLine& cl, const std::string& value) {
         cl.radio.speed = std::stoi(value);
         cl.radio.enabled = true;
     }},
    {{.name = "--operator-call",
      .value = Value::kRequired,
      .valueName = "CALL",
      .needs = "the operator's call sign",
      .configKey = "network.operator_call",
      .help = "on a node of a station: the call of who logs here,\n"
              "kept with each contact and counted per operator by\n"
              "logvane-export summary and report",
      .more = "It needs a [network] table. Each contact keeps the operator it was logged by "
              "(in DataFile.SNT, and in the record the other nodes receive); to change the "
              "operator, quit and start again with another --operator-call: the log is resumed in "
              "a moment and the contacts already logged keep theirs."},
     [](CommandLine& cl, const std::string& value) { cl.run.operatorCall = value; }},
    {{.name = "--",
      .value = Value::kEndOfOptions,
      .help = "end of options",
      .more = "Every later word is the log name or the offset."}},
};

}  // namespace

// A given port wins for every model. Without one, only model 2 has a default address: model 2 with
// an empty port gives localhost:4532, while model 3 with an empty port gives the empty string,
// which is passed on as it is when the radio is made.
std::string RadioSettings::portOrDefault() const {
    if (!port.empty() || model != 2) return port;
    return "localhost:4532";
}

// Works in three steps: the table fills cl, the leftover words are joined, and the one combination
// the table cannot judge, an option against a word, is tested last. It does not throw for a
// refused argument itself but returns a CommandLine whose error is set. The config file is merged
// later by the caller, so cl holds only defaults and what was typed.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    cli::Parsed parsed = cli::parseOptions<CommandLine>(args, kGrammar, kOptions, cl);
    if (!parsed.error.empty()) {
        // The message quotes what was typed; control characters would break its one line.
        cl.error =
            "logvane: " + escapeControls(parsed.error) + " (logvane --help lists the options)";
        // Options handled before the bad one may already have changed cl, but words is still
        // empty. The caller tests error before help and version, so a refusal wins over both.
        return cl;
    }
    for (const std::string& word : parsed.words) {
        // The blank goes in front of every word but the first: "SSLOG" and "6" become "SSLOG 6".
        // The bounds between arguments are lost here, so one quoted argument "SSLOG 6" gives the
        // same text.
        if (!cl.words.empty()) cl.words += ' ';
        cl.words += word;
    }
    // A second part after the log name is an offset: with --utc-offset system, "SSLOG" passes and
    // "SSLOG 6" is refused. The test has to run before the config is merged, because utc_offset in
    // logvane.toml may stand beside a typed offset, which then wins; only the option on the
    // command line is a contradiction.
    if (cl.run.utcOffsetFromSystem && splitCommandLine(cl.words, 2).size() > 1) {
        cl.error =
            "logvane: --utc-offset system takes the offset from the time zone; give no "
            "offset after the log name";
        // Leaves a refused command line without words, as after a parse error, so no log name goes
        // along with the error.
        cl.words.clear();
    }
    return cl;
}

// The help and the manual page draw on this one list, so an option added to kOptions reaches both
// without a second edit.
std::vector<cli::OptionInfo> optionInfo() { return cli::infoOf<CommandLine>(kOptions); }

// The option list comes from the table, but the usage, the note on this year's contest and the
// closing paragraph are written by hand and have to be kept in step with the rules. The text ends
// with its own line break because the caller adds none.
std::string helpText() {
    return "Usage: logvane [OPTIONS] [DataFile [offset]]\n"
           "\n"
           "A real-time ARRL Sweepstakes contest logger for a terminal of 80 x 24 or more.\n"
           "DataFile is the log's name (the log file; its state file is DataFile.DAT) and\n"
           "offset the hours to add to local time to give UTC. Missing ones are asked for.\n"
           "\n"
           "For this year's contest (85 sections, precedences Q A B U M S) give\n"
           "--rules current, or put rules = \"current\" in logvane.toml.\n"
           "\n"
           "Options:\n" +
           cli::helpList(optionInfo(), kGrammar.helpColumn) +
           "\n"
           "The received line may join the number and precedence (123A), the check and\n"
           "section (72CT), or all four (123A72CT); such a word counts as its parts.\n";
}

// The first literal is made a std::string because two literals cannot be added with +. No line
// break is included; the caller writes it.
std::string versionText() { return std::string("logvane ") + LOGVANE_VERSION; }

}  // namespace logvane
