#include "session/options.h"

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "console/one_line.h"
#include "contest/check_partial.h"

#ifndef LOGVANE_VERSION
#define LOGVANE_VERSION "unknown"
#endif

namespace logvane {
namespace {

// An option's name and, when written as --name=value, its value.
struct Split {
    std::string_view name;
    std::optional<std::string_view> value;
};

Split splitOption(std::string_view arg) {
    std::size_t eq = arg.find('=');
    if (eq == std::string_view::npos) return {arg, std::nullopt};
    return {arg.substr(0, eq), arg.substr(eq + 1)};
}

// A whole positive decimal number that fits an int, or nullopt.
std::optional<int> positiveNumber(const std::string& text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value <= 0) return std::nullopt;
    return value;
}

}  // namespace

std::string RadioSettings::portOrDefault() const {
    if (!port.empty() || model != 2) return port;
    return "localhost:4532";
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    std::size_t i = 0;
    auto fail = [&](const std::string& message) {
        // The message quotes what was typed; control characters would break its one line.
        cl.error = "logvane: " + escapeControls(message) + " (logvane --help lists the options)";
        return cl;
    };
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg == "-h") {
            cl.help = true;
            continue;
        }
        if (arg == "-v" || arg == "-V") {
            cl.version = true;
            continue;
        }
        // Taken as a log name, "-H" would start a log by that name; "-5" stays an offset.
        if (arg.size() >= 2 && arg[0] == '-' && std::isalpha(static_cast<unsigned char>(arg[1])))
            return fail("unknown option " + arg);
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) break;

        Split option = splitOption(arg);
        const std::string name(option.name);
        // The value of an option that needs one: after "=", or the next argument.
        auto takeValue = [&]() -> std::optional<std::string> {
            if (option.value) {
                if (option.value->empty()) return std::nullopt;
                return std::string(*option.value);
            }
            if (i + 1 >= args.size() || args[i + 1].empty()) return std::nullopt;
            return args[++i];
        };

        if (name == "--help" || name == "--version" || name == "--mute" || name == "--no-config") {
            if (option.value) return fail(name + " takes no value");
            bool& flag = name == "--help"      ? cl.help
                         : name == "--version" ? cl.version
                         : name == "--mute"    ? cl.mute
                                               : cl.noConfig;
            flag = true;
        } else if (name == "--printer") {
            std::optional<std::string> path = takeValue();
            if (!path) return fail("--printer needs a file or device path");
            cl.printerPath = *path;
        } else if (name == "--sections") {
            std::optional<std::string> which = takeValue();
            if (!which) return fail("--sections needs 1990 or current");
            if (*which != "1990" && *which != "current")
                return fail("--sections takes 1990 or current, not \"" + *which + "\"");
            cl.run.sections = *which;
            cl.sectionsGiven = true;
        } else if (name == "--rules") {
            std::optional<std::string> which = takeValue();
            if (!which) return fail("--rules needs 1990 or current");
            if (*which != "1990" && *which != "current")
                return fail("--rules takes 1990 or current, not \"" + *which + "\"");
            cl.rules = *which;
        } else if (name == "--config") {
            std::optional<std::string> path = takeValue();
            if (!path) return fail("--config needs a file name");
            cl.configPath = *path;
        } else if (name == "--scp") {
            // The file is optional, so only the "=" form can give one.
            cl.run.scp = true;
            if (option.value) {
                if (option.value->empty()) return fail("--scp= needs a file name");
                cl.run.scpFile = std::string(*option.value);
            }
        } else if (name == "--rig") {
            if (option.value) return fail("--rig takes no value");
            cl.radio.enabled = true;
        } else if (name == "--rig-model" || name == "--rig-speed") {
            const bool model = name == "--rig-model";
            std::optional<std::string> text = takeValue();
            if (!text)
                return fail(name +
                            (model ? " needs a hamlib model number" : " needs a speed in baud"));
            std::optional<int> number = positiveNumber(*text);
            if (!number)
                return fail(name + " takes a positive whole number, not \"" + *text + "\"");
            (model ? cl.radio.model : cl.radio.speed) = *number;
            if (model) cl.radio.modelGiven = true;
            cl.radio.enabled = true;
        } else if (name == "--rig-port") {
            std::optional<std::string> port = takeValue();
            if (!port) return fail("--rig-port needs a serial device or HOST:PORT");
            cl.radio.port = *port;
            cl.radio.enabled = true;
        } else {
            return fail("unknown option " + name);
        }
    }
    for (; i < args.size(); ++i) {
        if (!cl.words.empty()) cl.words += ' ';
        cl.words += args[i];
    }
    return cl;
}

std::string helpText() {
    std::string text =
        "Usage: logvane [OPTIONS] [DataFile [offset]]\n"
        "\n"
        "A real-time ARRL Sweepstakes contest logger for a terminal of 80 x 24 or more.\n"
        "DataFile is the log's name (the log file; its state file is DataFile.DAT) and\n"
        "offset the hours to add to local time to give UTC. Missing ones are asked for.\n"
        "\n"
        "For this year's contest (85 sections, precedences Q A B U M S) give\n"
        "--rules current, or put rules = \"current\" in logvane.toml.\n"
        "\n"
        "Options:\n"
        "  --rules 1990|current   the contest's rules: 1990 (the default) or current,\n"
        "                         today's sections and precedences\n"
        "  --config FILE          read the station config FILE; the default is\n"
        "                         logvane.toml in this folder, else\n"
        "                         $XDG_CONFIG_HOME/logvane/logvane.toml (~/.config/...);\n"
        "                         options given here win over it\n"
        "  --no-config            read no config file\n"
        "  -h, --help             show this text and end\n"
        "  -v, -V, --version      show the version and end\n"
        "  --mute                 sound no tones; refusals flash the screen instead\n"
        "  --printer PATH         print the printer log to PATH (a device or a file);\n"
        "                         the default is DataFile.PRN\n"
        "  --sections 1990|current\n"
        "                         the ARRL section list: 1990, the built-in 77 (the\n"
        "                         default), or current, today's 85 in an 11-column grid\n"
        "  --scp[=FILE]           check partial: while the received line is typed, row 3\n"
        "                         shows the calls that contain its last word (3 or more\n"
        "                         characters), those in the log first in red, then those\n"
        "                         of FILE, a list of one call a line (\"#\" lines are\n"
        "                         skipped); the default FILE is Debian's hamradio-files\n"
        "                         list, ";
    text += kDefaultCheckPartialPath;
    text +=
        "\n"
        "  --rig                  read band, frequency and mode from a radio: model 2,\n"
        "                         a rigctld at localhost:4532, unless the options\n"
        "                         below say otherwise\n"
        "  --rig-model N          the radio's hamlib model number (2: NET rigctl)\n"
        "  --rig-port PORT        its serial device, or HOST:PORT for model 2\n"
        "  --rig-speed BAUD       its serial speed\n"
        "  --                     end of options\n"
        "\n"
        "The received line may join the number and precedence (123A), the check and\n"
        "section (72CT), or all four (123A72CT); such a word counts as its parts.\n";
    return text;
}

std::string versionText() { return std::string("logvane ") + LOGVANE_VERSION; }

}  // namespace logvane
