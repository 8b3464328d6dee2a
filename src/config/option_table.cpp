/*
 * Walks a command line against a table of option rows and hands each accepted value to a store
 * callback, and renders the same rows as --help lines and as roff entries for the manual page. The
 * parser takes one argument at a time: it finds the row by spelling, gets the value as the row's
 * kind demands, checks it, then stores it. Both renderers first group the rows into entries, so
 * that rows without help share the text of the row above. No state outlives a call; the views
 * handed around point into the table's texts.
 */
#include "config/option_table.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace logvane::cli {
namespace {

// Empty parts are dropped, so doubled, leading or trailing separators add nothing and an empty
// text gives an empty list; callers may rely on each part having a first character. The parts are
// views into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (!text.empty()) {
        const std::size_t at = text.find(separator);
        if (at != 0) parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    return parts;
}

// A lone "--" fails both tests, since '-' is no letter; parse() has to catch it before asking
// here, or it would count as a word.
bool isOption(const std::string& arg) {
    if (arg.size() >= 3 && arg.compare(0, 2, "--") == 0) return true;
    return arg.size() >= 2 && arg[0] == '-' && std::isalpha(static_cast<unsigned char>(arg[1]));
}

// Only a whole spelling matches, with no abbreviations, and the first matching row wins if two
// share one. The result is an index, since the caller's store needs the row's place in the table.
std::optional<std::size_t> rowNamed(const std::vector<OptionInfo>& infos, std::string_view name) {
    for (std::size_t row = 0; row < infos.size(); ++row) {
        const OptionInfo& info = infos[row];
        if (info.value == Value::kEndOfOptions) continue;
        if (info.name == name) return row;
        for (std::string_view alias : split(info.aliases, ' '))
            if (alias == name) return row;
    }
    return std::nullopt;
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The cast keeps bytes from 128 up, such as those of UTF-8 letters, from comparing as negative and
// so being refused.
bool hasControl(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; });
}

// Nine digits at most keep the number within a 32-bit int: 999999999 passes, 1000000000 does not.
// Leading zeros are allowed ("007"), but a text of zeros alone is not positive, and a sign is no
// digit.
bool positiveNumber(const std::string& text) {
    if (text.empty() || text.size() > 9) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           text.find_first_not_of('0') != std::string::npos;
}

// "A or B", "A, B or C".
std::string choicesInWords(std::string_view valueName) {
    const std::vector<std::string_view> choices = split(valueName, '|');
    std::string words;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0) words += i + 1 == choices.size() ? " or " : ", ";
        words += choices[i];
    }
    return words;
}

// The value's fault, or nothing; `value` becomes what is stored.
std::optional<std::string> checkValue(const OptionInfo& info, const std::string& typed,
                                      std::string& value) {
    // Taken before the value may be upper-cased below, so that the message shows what the user
    // typed.
    const std::string quoted = "\"" + value + "\"";
    switch (info.check) {
        case Check::kAny:
            return std::nullopt;
        case Check::kChoice:
        case Check::kChoiceUpper: {
            // This changes the caller's string: "high" goes to the store as "HIGH". The row's
            // choices must themselves be written in upper case to match.
            if (info.check == Check::kChoiceUpper) value = upper(value);
            for (std::string_view choice : split(info.valueName, '|'))
                if (choice == value) return std::nullopt;
            return typed + " takes " + choicesInWords(info.valueName) + ", not " + quoted;
        }
        case Check::kPositiveNumber:
            if (positiveNumber(value)) return std::nullopt;
            return typed + " takes a positive whole number, not " + quoted;
        case Check::kWords:
            if (value.find_first_not_of(" \t") != std::string::npos) return std::nullopt;
            return typed + " needs " + std::string(info.needs);
    }
    return std::nullopt;
}

// One spelling as the help shows it: "--printer PATH" for a value that may follow as the next
// argument, "--scp[=FILE]" for one that only "=" can give.
std::string spelling(const OptionInfo& info, std::string_view name) {
    std::string text(name);
    switch (info.value) {
        case Value::kRequired:
        case Value::kText:
            text += " ";
            text += info.valueName;
            break;
        case Value::kAfterEquals:
            text += "[=";
            text += info.valueName;
            text += "]";
            break;
        case Value::kNone:
        case Value::kEndOfOptions:
            break;
    }
    return text;
}

// The rows of one entry: a row with help and the rows after it that have none.
std::vector<std::vector<const OptionInfo*>> entries(const std::vector<OptionInfo>& infos) {
    // A first row without help still opens a group, having none to join, so each group has a front
    // row. The groups hold pointers into `infos`, which must stay unchanged while they are used.
    std::vector<std::vector<const OptionInfo*>> groups;
    for (const OptionInfo& info : infos) {
        if (info.help.empty() && !groups.empty())
            groups.back().push_back(&info);
        else
            groups.push_back({&info});
    }
    return groups;
}

// Aliases come first and the long name last, so a row reads "-v, -V, --version".
std::vector<std::string_view> spellingsOf(const OptionInfo& info) {
    std::vector<std::string_view> names = split(info.aliases, ' ');
    names.push_back(info.name);
    return names;
}

// Text as roff reads it: minus signs for dashes, backslashes kept, no line taken as a request.
std::string roff(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '-')
            out += "\\-";
        else if (c == '\\')
            out += "\\e";
        else
            out += c;
    }
    return out;
}

// Words filled into source lines of at most 100 characters; a line never starts a request.
std::string filled(const std::string& text) {
    std::string out, line;
    for (std::string_view word : split(text, ' ')) {
        if (!line.empty() && line.size() + 1 + word.size() > 100) {
            out += line + "\n";
            line.clear();
        }
        // A line beginning with '.' or a quote would be a roff request; the zero-width \& in front
        // makes it text. The next line then adds no blank after that guard, which would show as an
        // indent.
        if (line.empty() && (word.front() == '.' || word.front() == '\'')) line = "\\&";
        if (!line.empty() && line != "\\&") line += ' ';
        line += word;
    }
    if (!line.empty()) out += line + "\n";
    return out;
}

// Bold marks what is typed literally, italics a placeholder: choices such as "1990|current" stay
// upright, while FILE is set in italics.
std::string manTag(const OptionInfo& info, std::string_view name) {
    std::string tag = "\\fB" + roff(name) + "\\fR";
    if (info.value == Value::kNone || info.value == Value::kEndOfOptions) return tag;
    // Choices are the words to type, a value name stands for what the operator chooses.
    const bool choices = info.valueName.find('|') != std::string_view::npos ||
                         info.check == Check::kChoice || info.check == Check::kChoiceUpper;
    const std::string value =
        choices ? roff(info.valueName) : "\\fI" + roff(info.valueName) + "\\fR";
    if (info.value == Value::kAfterEquals) return tag + "[=" + value + "]";
    return tag + " " + value;
}

}  // namespace

namespace detail {

// Refusal stops at the first fault, but options before it have already been stored, so on an error
// `target` may be partly filled. An option given twice is stored twice, in order.
Parsed parse(const std::vector<std::string>& args, const Grammar& grammar,
             const std::vector<OptionInfo>& infos, void* target, Store store) {
    Parsed parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded) {
            parsed.words.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (!isOption(arg)) {
            parsed.words.push_back(arg);
            // Without this grammar flag words and options may be mixed; with it, the first word
            // turns everything after it into words, even "--mute".
            optionsEnded = grammar.wordsEndOptions;
            continue;
        }
        // Only the first '=' divides name from value, so "--printer=a=b" gives the value "a=b".
        // Without one, substr takes the whole argument as the name.
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const std::optional<std::size_t> row = rowNamed(infos, name);
        if (!row) {
            parsed.error = "unknown option " + name;
            return parsed;
        }
        const OptionInfo& info = infos[*row];
        const bool hasEquals = equals != std::string::npos;
        std::string value = hasEquals ? arg.substr(equals + 1) : std::string();
        switch (info.value) {
            case Value::kNone:
                if (hasEquals) {
                    parsed.error = name + " takes no value";
                    return parsed;
                }
                break;
            case Value::kAfterEquals:
                if (hasEquals && value.empty()) {
                    parsed.error = name + "= needs " + std::string(info.needs);
                    return parsed;
                }
                break;
            case Value::kRequired:
            case Value::kText: {
                bool missing = false;
                if (!hasEquals) {
                    missing = i + 1 >= args.size();
                    // The next argument is taken whatever it looks like: "--printer --mute" makes
                    // "--mute" the printer. The increment keeps the loop from reading it again as
                    // an option.
                    if (!missing) value = args[++i];
                }
                // Here the two kinds part: "--printer=" counts as missing, whereas a kText row
                // keeps the empty text as its value.
                if (info.value == Value::kRequired && value.empty()) missing = true;
                if (missing) {
                    parsed.error = name + " needs " + std::string(info.needs);
                    return parsed;
                }
                break;
            }
            case Value::kEndOfOptions:
                break;
        }
        if (grammar.valuesOnOneLine && hasControl(value)) {
            parsed.error = name + " takes a value on one line, without control characters";
            return parsed;
        }
        // Runs for flags and for a kAfterEquals option given alone too, with an empty value. Only
        // kAny accepts an empty text, so such rows must use that check.
        if (std::optional<std::string> fault = checkValue(info, name, value)) {
            parsed.error = *fault;
            return parsed;
        }
        // The row number must mean the same row in the caller's table, so `infos` has to keep the
        // table's order, as infoOf() does.
        store(target, *row, value);
        // The long name is recorded even when an alias was typed, so callers need to look for one
        // spelling only.
        parsed.given.push_back(info.name);
    }
    return parsed;
}

}  // namespace detail

std::string helpList(const std::vector<OptionInfo>& infos, int column) {
    const std::size_t width = static_cast<std::size_t>(column);
    std::string text;
    for (const std::vector<const OptionInfo*>& entry : entries(infos)) {
        std::string synopsis;
        for (const OptionInfo* info : entry)
            for (std::string_view name : spellingsOf(*info)) {
                if (!synopsis.empty()) synopsis += ", ";
                synopsis += spelling(*info, name);
            }
        std::string line = "  " + synopsis;
        // At least two blanks between the spellings and the help, else the help starts below.
        if (line.size() + 2 > width) {
            text += line + "\n";
            line.clear();
        }
        for (std::string_view helpLine : split(entry.front()->help, '\n')) {
            // Pads the synopsis on the first pass and an emptied line on later ones, so all help
            // lines start at the same column. With column 25, a synopsis line of 23 characters
            // still shares its line with the help; one of 24 stands alone.
            line.resize(width, ' ');
            text += line;
            text += helpLine;
            text += "\n";
            line.clear();
        }
    }
    return text;
}

std::string manEntries(const std::vector<OptionInfo>& infos) {
    std::string text;
    for (const std::vector<const OptionInfo*>& entry : entries(infos)) {
        text += ".TP\n";
        std::string tag;
        std::vector<std::string_view> keys;
        for (const OptionInfo* info : entry) {
            for (std::string_view name : spellingsOf(*info)) {
                if (!tag.empty()) tag += ", ";
                tag += manTag(*info, name);
            }
            // Keys come from every row of the entry, while the prose comes from the first row
            // alone.
            if (!info->configKey.empty()) keys.push_back(info->configKey);
        }
        text += tag + "\n";

        const OptionInfo& first = *entry.front();
        std::string prose;
        if (!first.manual.empty()) {
            prose = first.manual;
        } else {
            for (std::string_view helpLine : split(first.help, '\n')) {
                if (!prose.empty()) prose += ' ';
                prose += helpLine;
            }
        }
        if (!prose.empty()) {
            prose[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(prose[0])));
            if (prose.back() != '.') prose += '.';
        }
        if (!first.more.empty()) prose += " " + std::string(first.more);
        // Escaping must come before the key sentence is added: that sentence carries its own
        // markup, whose backslashes would otherwise be printed as text.
        prose = roff(prose);
        if (!keys.empty()) {
            prose += " In logvane.toml: ";
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (i > 0) prose += i + 1 == keys.size() ? " and " : ", ";
                // The \% keeps roff from hyphenating the key, which has to be copied exactly.
                prose += "\\%\\fB" + roff(keys[i]) + "\\fR";
            }
            prose += '.';
        }
        text += filled(prose);
    }
    return text;
}

}  // namespace logvane::cli
