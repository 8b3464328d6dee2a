#include "export/export_options.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <string_view>

#include "contest/log_model.h"

namespace logvane {
namespace {

constexpr const char* kCabrilloOnly[] = {"--power", "--operator", "--operator-calls", "--assisted",
                                         "--name",  "--email",    "--club",           "--soapbox"};

bool oneOf(const std::string& value, std::initializer_list<const char*> allowed) {
    return std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return value == a; });
}

// A header value is one line of the output file: a line break would start a forged tag.
bool hasControl(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; });
}

}  // namespace

ExportOptions parseExportOptions(const std::vector<std::string>& args) {
    ExportOptions o;
    auto fail = [&o](const std::string& message) {
        o.error = "logvane-export: " + message + " (logvane-export --help tells more)";
        return o;
    };
    std::vector<std::string> words;
    std::optional<std::string> start;
    bool optionsEnd = false;
    std::vector<std::string> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
            words.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        const std::size_t eq = arg.find('=');
        std::string name = arg.substr(0, eq);
        if (name == "--help" || name == "--version" || name == "--no-config") {
            if (eq != std::string::npos) return fail(name + " takes no value");
            (name == "--help" ? o.help : name == "--version" ? o.version : o.noConfig) = true;
            continue;
        }
        std::string value;
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return fail(name + " needs a value");
        }
        if (hasControl(value))
            return fail(name + " takes a value on one line, without control characters");
        given.push_back(name);

        if (name == "--start") {
            start = value;
        } else if (name == "--mode") {
            o.mode = upperCased(value);
            if (!oneOf(o.mode, {"CW", "PH"}))
                return fail("--mode takes CW or PH, not \"" + value + "\"");
        } else if (name == "--power") {
            o.categoryChoices.power = upperCased(value);
            if (!oneOf(*o.categoryChoices.power, {"HIGH", "LOW", "QRP"}))
                return fail("--power takes HIGH, LOW or QRP, not \"" + value + "\"");
        } else if (name == "--operator") {
            o.categoryChoices.operator_ = upperCased(value);
            if (!oneOf(*o.categoryChoices.operator_, {"SINGLE-OP", "MULTI-OP", "CHECKLOG"}))
                return fail("--operator takes SINGLE-OP, MULTI-OP or CHECKLOG, not \"" + value +
                            "\"");
        } else if (name == "--assisted") {
            o.categoryChoices.assisted = upperCased(value);
            if (!oneOf(*o.categoryChoices.assisted, {"ASSISTED", "NON-ASSISTED"}))
                return fail("--assisted takes ASSISTED or NON-ASSISTED, not \"" + value + "\"");
        } else if (name == "--operator-calls") {
            o.categoryChoices.operatorCalls.clear();
            std::istringstream calls(upperCased(value));
            for (std::string call; calls >> call;) o.categoryChoices.operatorCalls.push_back(call);
            if (o.categoryChoices.operatorCalls.empty())
                return fail("--operator-calls needs the operators' calls, as \"K9OP W9XX\"");
        } else if (name == "--rules") {
            if (!oneOf(value, {"1990", "current"}))
                return fail("--rules takes 1990 or current, not \"" + value + "\"");
            o.rules = value;
            o.rulesGiven = true;
        } else if (name == "--config") {
            if (value.empty()) return fail("--config needs a file name");
            o.configPath = value;
        } else if (name == "--name") {
            o.name = value;
        } else if (name == "--email") {
            o.email = value;
        } else if (name == "--club") {
            o.club = value;
        } else if (name == "--soapbox") {
            o.soapbox.push_back(value);
        } else if (name == "--sections") {
            if (!oneOf(value, {"1990", "current"}))
                return fail("--sections takes 1990 or current, not \"" + value + "\"");
            o.sections = value;
            o.sectionsGiven = true;
        } else if (name == "-o" || name == "--output") {
            if (value.empty()) return fail(name + " needs a file name");
            o.output = value;
        } else {
            return fail("unknown option " + name);
        }
    }
    if (o.help || o.version) return o;

    if (words.empty()) return fail("a command is missing: cabrillo, adif, summary or check");
    const std::string& command = words[0];
    if (command == "cabrillo")
        o.command = ExportCommand::kCabrillo;
    else if (command == "adif")
        o.command = ExportCommand::kAdif;
    else if (command == "summary")
        o.command = ExportCommand::kSummary;
    else if (command == "check")
        o.command = ExportCommand::kCheck;
    else
        return fail("unknown command \"" + command +
                    "\"; the commands are cabrillo, adif, summary and check");
    if (words.size() < 2 || words[1].empty()) return fail(command + " needs the log's DATAFILE");
    if (words.size() > 2) return fail("one DATAFILE only; \"" + words[2] + "\" is one too many");
    o.dataFile = words[1];

    if (o.command != ExportCommand::kCabrillo) {
        for (const char* only : kCabrilloOnly)
            if (std::find(given.begin(), given.end(), only) != given.end())
                return fail(std::string(only) + " belongs to the cabrillo command");
    }
    const bool takesMode =
        o.command == ExportCommand::kCabrillo || o.command == ExportCommand::kAdif;
    if (!takesMode && std::find(given.begin(), given.end(), "--mode") != given.end())
        return fail("--mode belongs to the cabrillo and adif commands");
    // A missing --start or --mode may come from the log's own files, read later.
    if (start) {
        std::optional<Date> date = parseIsoDate(*start);
        if (!date) return fail("--start takes a date as YYYY-MM-DD, not \"" + *start + "\"");
        o.start = *date;
        o.startGiven = true;
    }
    return o;
}

std::string exportHelpText() {
    return "Usage: logvane-export cabrillo DATAFILE [--start DATE] [--mode CW|PH] [OPTIONS]\n"
           "       logvane-export adif DATAFILE [--start DATE] [--mode CW|PH] [OPTIONS]\n"
           "       logvane-export summary DATAFILE [--start DATE] [OPTIONS]\n"
           "       logvane-export check DATAFILE [--start DATE] [--rules 1990|current]\n"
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
           "\n"
           "The log holds times only: each contact gets the earliest date of the 30 contest\n"
           "hours (from 21:00 UTC on the --start date) that keeps the log in time order.\n"
           "What does not fit, and a score that differs from the state file's, is reported\n"
           "on standard error.\n"
           "\n"
           "Options:\n"
           "  --start YYYY-MM-DD        the contest's first day (UTC); default: from the\n"
           "                            first contact in DATAFILE.RUL, else required\n"
           "  --mode CW|PH              the contest's mode, for cabrillo and adif; default:\n"
           "                            the radio's modes in DATAFILE.FRQ when they agree,\n"
           "                            else required; one that contradicts them is refused\n"
           "  --rules 1990|current      the contest's rules (default: those of DATAFILE.RUL,\n"
           "                            else 1990; current: today's 85 sections and\n"
           "                            precedences Q A B U M S)\n"
           "  --sections 1990|current   the section list that counts (default: the rules')\n"
           "  --config FILE             read the station config FILE; the default is\n"
           "                            logvane.toml in DATAFILE's folder, else\n"
           "                            $XDG_CONFIG_HOME/logvane/ (~/.config/logvane/)\n"
           "  --no-config               read no config file\n"
           "  -o FILE, --output FILE    write FILE (replaced whole) instead of standard output\n"
           "  --power HIGH|LOW|QRP      cabrillo: CATEGORY-POWER; Q, A and B give QRP, LOW\n"
           "                            and HIGH (another is refused); U, M and S need it\n"
           "  --operator SINGLE-OP|MULTI-OP|CHECKLOG\n"
           "                            cabrillo: CATEGORY-OPERATOR (default: MULTI-OP for\n"
           "                            an M log, else SINGLE-OP)\n"
           "  --assisted ASSISTED|NON-ASSISTED\n"
           "                            cabrillo: CATEGORY-ASSISTED (default: ASSISTED for\n"
           "                            U and M logs, else NON-ASSISTED)\n"
           "  --operator-calls \"CALL ...\"\n"
           "                            cabrillo: OPERATORS (default the own call; an M log\n"
           "                            needs it)\n"
           "  --name TEXT, --email TEXT, --club TEXT\n"
           "                            cabrillo: NAME, EMAIL and CLUB\n"
           "  --soapbox TEXT            cabrillo: one SOAPBOX line; may be given again\n"
           "  --help, --version         show this text, or the version, and end\n"
           "\n"
           "Exit status: 0 done, 1 the output could not be written, 2 bad input or options\n"
           "(no output file is made then).\n";
}

}  // namespace logvane
