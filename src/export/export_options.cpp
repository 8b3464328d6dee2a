/*
 * Turns the arguments of logvane-export into an ExportOptions, or into an error line. One table
 * pairs each option's description with a small function that stores its value, and the same rows
 * feed the parser and the help text. parseExportOptions lets the table parser fill the options
 * first, then judges the words left over: the command, the log names, and whether that command
 * accepts the options given. The first failed check ends the parse, so a caller has to look at
 * error, then at help and version, before it uses the other fields.
 */
#include "export/export_options.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <string_view>

#include "config/option_table.h"
#include "contest/log_model.h"

namespace logvane {
namespace {

using cli::Check;
using cli::Value;

// What the table fills: the options, and the start date as typed (checked once the command is
// known, so that a missing command is said first).
struct ExportTarget {
    // The table's functions write straight into the value that is later returned. A refused
    // command line therefore hands back whatever was stored before the failure, together with the
    // error.
    ExportOptions options;
    // Holds no value when --start was not given, which must stay distinct from a date that does
    // not parse: the first is left for the log's own files to settle, the second is an error.
    std::optional<std::string> start;
};

// Options and words in any order; a header value is one line of the output file, as a line
// break would start a forged tag.
constexpr cli::Grammar kGrammar{.valuesOnOneLine = true, .helpColumn = 28};

// A row is a description followed by the function that stores the value. Apart from
// --operator-calls, these functions keep the text as it comes or set a flag, so a wrong value has
// to be caught by the row's check or, for --start, after the parse. A new row that suits only some
// commands also needs an entry in kCabrilloOnly or a test of its own in parseExportOptions;
// otherwise every command but history accepts it.
const cli::Option<ExportTarget> kOptions[] = {
    {{.name = "--start",
      .value = Value::kText,
      .valueName = "YYYY-MM-DD",
      .needs = "a date as YYYY-MM-DD",
      .help = "the contest's first day (UTC); default: from the\n"
              "first contact in DATAFILE.RUL, else required",
      .more = "The contest runs 30 hours from 21:00 UTC that day. The default is the Saturday "
              "whose 30 contest hours hold the log's first contact, as its rules file "
              "(DATAFILE.RUL) keeps it."},
     [](ExportTarget& t, const std::string& value) { t.start = value; }},
    {{.name = "--mode",
      .value = Value::kText,
      .valueName = "CW|PH",
      .check = Check::kChoiceUpper,
      .needs = "CW or PH",
      .help = "the contest's mode, for cabrillo and adif; default:\n"
              "the radio's modes in DATAFILE.FRQ when they agree,\n"
              "else required; one that contradicts them is refused",
      .more = "PH is written SSB where the format says so. CW and CWR are CW; USB, LSB, AM and "
              "FM are PH; only contacts whose frequency lies on their band count."},
     [](ExportTarget& t, const std::string& value) { t.options.mode = value; }},
    {{.name = "--rules",
      .value = Value::kText,
      .valueName = "1990|current",
      .check = Check::kChoice,
      .needs = "1990 or current",
      .configKey = "rules",
      .help = "the contest's rules (default: those of DATAFILE.RUL,\n"
              "else 1990; current: today's 85 sections and\n"
              "precedences Q A B U M S)",
      .more = "The rules in force are those of logvane(1)."},
     [](ExportTarget& t, const std::string& value) {
         t.options.rules = value;
         // rules starts out as "1990", so the text alone cannot show whether the user asked for
         // 1990 or said nothing. The flag keeps the difference: --rules 1990 gives "1990" and
         // true, no option gives "1990" and false.
         t.options.rulesGiven = true;
     }},
    {{.name = "--sections",
      .value = Value::kText,
      .valueName = "1990|current",
      .check = Check::kChoice,
      .needs = "1990 or current",
      .configKey = "sections",
      .help = "the section list that counts (default: the rules')"},
     [](ExportTarget& t, const std::string& value) {
         t.options.sections = value;
         // With --rules current alone, sections still reads "1990" when parseExportOptions
         // returns, and this flag is false. That "1990" is then only the starting value, not a
         // choice, because the section list follows the rules unless it was given.
         t.options.sectionsGiven = true;
     }},
    {{.name = "--config",
      .value = Value::kRequired,
      .valueName = "FILE",
      .needs = "a file name",
      .help = "read the station config FILE; the default is\n"
              "logvane.toml in DATAFILE's folder, else\n"
              "$XDG_CONFIG_HOME/logvane/ (~/.config/logvane/)",
      .manual = "read the station config FILE; the default is logvane.toml in DATAFILE's "
                "folder, else $XDG_CONFIG_HOME/logvane/logvane.toml (~/.config/logvane/). Its "
                "rules, sections and [station] table fill in what the command line leaves out; "
                "see logvane.toml(5)"},
     [](ExportTarget& t, const std::string& value) { t.options.configPath = value; }},
    {{.name = "--no-config", .help = "read no config file"},
     [](ExportTarget& t, const std::string&) { t.options.noConfig = true; }},
    {{.name = "--output",
      .aliases = "-o",
      .value = Value::kRequired,
      .valueName = "FILE",
      .needs = "a file name",
      .help = "write FILE (replaced whole) instead of standard output",
      .more = "A regular file is written through a temporary file and a rename (a link is "
              "followed); a device, a FIFO or /dev/stdout is written directly. The log and its "
              "state file are refused."},
     [](ExportTarget& t, const std::string& value) { t.options.output = value; }},
    {{.name = "--power",
      .value = Value::kText,
      .valueName = "HIGH|LOW|QRP",
      .check = Check::kChoiceUpper,
      .needs = "HIGH, LOW or QRP",
      .configKey = "station.power",
      .help = "cabrillo: CATEGORY-POWER; Q, A and B give QRP, LOW\n"
              "and HIGH (another is refused); U, M and S need it",
      .more = "U and M take HIGH or LOW, S also QRP."},
     [](ExportTarget& t, const std::string& value) { t.options.categoryChoices.power = value; }},
    {{.name = "--operator",
      .value = Value::kText,
      .valueName = "SINGLE-OP|MULTI-OP|CHECKLOG",
      .check = Check::kChoiceUpper,
      .needs = "SINGLE-OP, MULTI-OP or CHECKLOG",
      .configKey = "station.operator",
      .help = "cabrillo: CATEGORY-OPERATOR (default: MULTI-OP for\n"
              "an M log, else SINGLE-OP)"},
     [](ExportTarget& t, const std::string& value) {
         // The member ends in an underscore because operator is a C++ keyword.
         t.options.categoryChoices.operator_ = value;
     }},
    {{.name = "--assisted",
      .value = Value::kText,
      .valueName = "ASSISTED|NON-ASSISTED",
      .check = Check::kChoiceUpper,
      .needs = "ASSISTED or NON-ASSISTED",
      .configKey = "station.assisted",
      .help = "cabrillo: CATEGORY-ASSISTED (default: ASSISTED for\n"
              "U and M logs, else NON-ASSISTED)"},
     [](ExportTarget& t, const std::string& value) { t.options.categoryChoices.assisted = value; }},
    {{.name = "--operator-calls",
      .value = Value::kText,
      .valueName = "\"CALL ...\"",
      .check = Check::kWords,
      .needs = "the operators' calls, as \"K9OP W9XX\"",
      .configKey = "station.operator_calls",
      .help = "cabrillo: OPERATORS (default the own call; an M log\n"
              "needs it)",
      .more = "The calls are separated by blanks."},
     [](ExportTarget& t, const std::string& value) {
         std::vector<std::string>& calls = t.options.categoryChoices.operatorCalls;
         // Without this, a second run of the function would add to the earlier calls; with it, the
         // later list replaces them. --soapbox does the opposite and collects its lines.
         calls.clear();
         std::istringstream words(upperCased(value));
         // Extraction skips any run of whitespace and fails at the end of the text, which ends the
         // loop. "K9OP   W9XX" gives two calls with no empty one between them, and a blank value
         // gives an empty list.
         for (std::string call; words >> call;) calls.push_back(call);
     }},
    {{.name = "--name",
      .value = Value::kText,
      .valueName = "TEXT",
      .configKey = "station.name",
      .help = "cabrillo: NAME, EMAIL and CLUB"},
     [](ExportTarget& t, const std::string& value) { t.options.name = value; }},
    {{.name = "--email", .value = Value::kText, .valueName = "TEXT", .configKey = "station.email"},
     [](ExportTarget& t, const std::string& value) { t.options.email = value; }},
    {{.name = "--club", .value = Value::kText, .valueName = "TEXT", .configKey = "station.club"},
     [](ExportTarget& t, const std::string& value) { t.options.club = value; }},
    {{.name = "--soapbox",
      .value = Value::kText,
      .valueName = "TEXT",
      .help = "cabrillo: one SOAPBOX line; may be given again"},
     [](ExportTarget& t, const std::string& value) { t.options.soapbox.push_back(value); }},
    {{.name = "--help",
      .help = "show this text, or the version, and end",
      .manual = "show the usage, or the version, and end"},
     [](ExportTarget& t, const std::string&) { t.options.help = true; }},
    {{.name = "--version"}, [](ExportTarget& t, const std::string&) { t.options.version = true; }},
};

// Options refused for adif, summary, check and report. The names are compared as whole strings
// with those in the parser's `given` list, so they must be spelled as in kOptions. --mode is not
// here because adif takes it too; history does not use this list, as it refuses everything outside
// its own short one.
constexpr std::string_view kCabrilloOnly[] = {"--power",    "--operator", "--operator-calls",
                                              "--assisted", "--name",     "--email",
                                              "--club",     "--soapbox"};

}  // namespace

// ExportTarget is local to this file, so code elsewhere cannot name the table's type. OptionInfo
// carries the rows out without it.
std::vector<cli::OptionInfo> exportOptionInfo() { return cli::infoOf<ExportTarget>(kOptions); }

// Works from the general to the particular: syntax, help or version, the command, its log names,
// the options it accepts, and last the date. That order decides which message a command line with
// several mistakes gets. It only examines text; the log itself is not opened here.
ExportOptions parseExportOptions(const std::vector<std::string>& args) {
    ExportTarget target;
    // An alias, not a copy: what the table's functions store in target during parseOptions is
    // visible through o at once.
    ExportOptions& o = target.options;
    // Returns a copy of the options with error filled in, so each check can end the parse with a
    // single return. The message should name the option or argument at fault, since the prefix and
    // the hint about --help are added here.
    auto fail = [&o](const std::string& message) {
        o.error = "logvane-export: " + message + " (logvane-export --help tells more)";
        return o;
    };
    const cli::Parsed parsed = cli::parseOptions<ExportTarget>(args, kGrammar, kOptions, target);
    // This comes before the test for help, so an error reported by the parser wins over a --help
    // on the same command line.
    if (!parsed.error.empty()) return fail(parsed.error);
    const std::vector<std::string>& words = parsed.words;
    const std::vector<std::string_view>& given = parsed.given;
    const std::optional<std::string>& start = target.start;
    // Help and version need no command, so they leave before one is asked for. The command field
    // then still holds its default, kCabrillo, which says nothing about what the user typed.
    if (o.help || o.version) return o;

    if (words.empty())
        return fail("a command is missing: cabrillo, adif, summary, check, history or report");
    // The test above guarantees that words[0] exists. The comparisons are exact, so "Cabrillo"
    // with a capital is an unknown command.
    const std::string& command = words[0];
    if (command == "cabrillo")
        o.command = ExportCommand::kCabrillo;
    else if (command == "adif")
        o.command = ExportCommand::kAdif;
    else if (command == "summary")
        o.command = ExportCommand::kSummary;
    else if (command == "check")
        o.command = ExportCommand::kCheck;
    else if (command == "history")
        o.command = ExportCommand::kHistory;
    else if (command == "report")
        o.command = ExportCommand::kReport;
    else
        return fail("unknown command \"" + command +
                    "\"; the commands are cabrillo, adif, summary, check, history and report");
    // An empty argument, such as a quoted shell variable that is unset, counts as a missing name.
    // From here on words[1] exists and is not empty.
    if (words.size() < 2 || words[1].empty()) return fail(command + " needs the log's DATAFILE");
    // history is settled entirely in this block, because it is the one command that takes several
    // logs; the test for a single DATAFILE further down would refuse the second one. The option
    // names compared are the long ones, so an output file given as -o passes only if `given` lists
    // it as "--output".
    if (o.command == ExportCommand::kHistory) {
        // Only the logs' own lines are read: no other option changes a history.
        for (std::string_view option : given)
            if (option != "--output" && option != "--config" && option != "--no-config")
                return fail(std::string(option) + " does not belong to the history command");
        // Skips the command word: "history a.log b.log" gives historyLogs a.log and b.log. The
        // order typed is kept, and it matters, because the later log wins when a call is in both.
        o.historyLogs.assign(words.begin() + 1, words.end());
        // The first name was tested above; this catches an empty one further along.
        for (const std::string& log : o.historyLogs)
            if (log.empty()) return fail("history needs each log's DATAFILE");
        // dataFile is set here as well, to the first log, so it is filled for every command that
        // is accepted.
        o.dataFile = words[1];
        return o;
    }
    // words holds the command and one name at this point, so a third word is a surplus name and is
    // quoted in the message.
    if (words.size() > 2) return fail("one DATAFILE only; \"" + words[2] + "\" is one too many");
    o.dataFile = words[1];

    if (o.command != ExportCommand::kCabrillo) {
        // The search runs in the list's order, not the order typed: with --club and --power both
        // given to adif, the message names --power.
        for (std::string_view only : kCabrilloOnly)
            if (std::find(given.begin(), given.end(), only) != given.end())
                return fail(std::string(only) + " belongs to the cabrillo command");
    }
    // --mode is shared by two commands, so it is tested apart from the options that cabrillo alone
    // takes. For the other commands it is refused rather than ignored.
    const bool takesMode =
        o.command == ExportCommand::kCabrillo || o.command == ExportCommand::kAdif;
    if (!takesMode && std::find(given.begin(), given.end(), "--mode") != given.end())
        return fail("--mode belongs to the cabrillo and adif commands");
    // A missing --start or --mode may come from the log's own files, read later.
    if (start) {
        // Parsed only now, so that a missing command or a misplaced option is reported before a
        // bad date. startGiven is set only after the date has parsed, so a true flag means that
        // start holds a real value.
        std::optional<Date> date = parseIsoDate(*start);
        if (!date) return fail("--start takes a date as YYYY-MM-DD, not \"" + *start + "\"");
        o.start = *date;
        o.startGiven = true;
    }
    return o;
}

// The option part is built from kOptions, so it follows the table by itself. The usage lines and
// the command list are written by hand: a new command has to be added here, to the comparisons in
// parseExportOptions and to its two messages that list the commands.
std::string exportHelpText() {
    return "Usage: logvane-export cabrillo DATAFILE [--start DATE] [--mode CW|PH] [OPTIONS]\n"
           "       logvane-export adif DATAFILE [--start DATE] [--mode CW|PH] [OPTIONS]\n"
           "       logvane-export summary DATAFILE [--start DATE] [OPTIONS]\n"
           "       logvane-export check DATAFILE [--start DATE] [--rules 1990|current]\n"
           "       logvane-export history DATAFILE... [-o FILE]\n"
           "       logvane-export report DATAFILE [--start DATE] -o FILE.html [OPTIONS]\n"
           "\n"
           "Reads a Logvane log (DATAFILE, the name given to logvane, and its state file\n"
           "DATAFILE.DAT) without changing either file, and writes it for submission.\n"
           "\n"
           "Commands:\n"
           "  cabrillo   Cabrillo 3.0 for the contest sponsor, with the score recounted\n"
           "  adif       ADIF 3.1 (.adi) for a general logbook\n"
           "  summary    counts, score, runs, off periods and operating time against the\n"
           "             24-hour limit\n"
           "  check      what a log checker would reject or query, one \"line N: what\" a\n"
           "             line on standard output; exit status 1 when there is any;\n"
           "             \"note: \" lines change nothing a checker sees\n"
           "  history    a call history for logvane --history: each call's check and\n"
           "             section from its last contact (logs oldest first), no serials\n"
           "  report     one HTML page with graphs: rate by band and hour, contacts and\n"
           "             score, on and off periods, band by hour, the sections worked\n"
           "\n"
           "The log holds times only: each contact gets the earliest date of the 30 contest\n"
           "hours (from 21:00 UTC on the --start date) that keeps the log in time order.\n"
           "What does not fit, and a score that differs from the state file's, is reported\n"
           "on standard error.\n"
           "\n"
           "Options:\n" +
           cli::helpList(exportOptionInfo(), kGrammar.helpColumn) +
           "\n"
           "Exit status: 0 done, 1 the output could not be written, 2 bad input or options\n"
           "(no output file is made then).\n";
}

}  // namespace logvane
