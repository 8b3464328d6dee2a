#pragma once
// One command-line grammar for both programs, driven by a table of options. Each row names an
// option, the kind of value it takes, how that value is checked, the logvane.toml key that
// sets the same, and the lines that describe it; the parser, the --help list and the manual
// page's OPTIONS entries are all made from the table, so they cannot drift apart.
//
// The grammar: "--" ends the options. An argument that begins with "--" and more, or with "-"
// and a letter, is an option ("-5" and "-" are words); the others are words. A value is the
// text after "=" or the next argument. An unknown option, a missing value and a value that
// fails its check are refused with one message naming the option as typed.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace logvane::cli {

enum class Value {
    kNone,          // a flag: "--mute"; "--mute=yes" is refused
    kRequired,      // "--printer PATH" or "--printer=PATH"; an empty value is a missing one
    kText,          // the same, but an empty text is a value ("--club ''")
    kAfterEquals,   // "--scp" alone, or "--scp=FILE": only "=" can give the value
    kEndOfOptions,  // "--": a row for the help and the manual only, never looked up
};

enum class Check {
    kAny,
    kChoice,          // one of the choices of `valueName` ("1990|current"), as typed
    kChoiceUpper,     // the same in any case; stored upper-cased
    kPositiveNumber,  // a whole number from 1 that fits an int
    kWords,           // at least one word ("K9OP W9XX")
};

// What the parser, the help and the manual need of a row.
struct OptionInfo {
    std::string_view name = {};     // the long spelling, "--rules"
    std::string_view aliases = {};  // other spellings, blank-separated, shown first: "-v -V"
    Value value = Value::kNone;
    std::string_view valueName = {};  // "FILE", or the choices "1990|current"
    Check check = Check::kAny;
    std::string_view needs = {};      // said for a missing value: "--rules needs 1990 or current"
    std::string_view configKey = {};  // the logvane.toml key that sets the same ("radio.model")
    std::string_view help = {};  // the --help lines, split at '\n'; empty: told with the row above
    std::string_view more = {};  // sentences the manual page adds to the help
    std::string_view manual = {};  // the manual's text instead of the help, where that reads wrong
};

// A row of a program's table: what the option is, and where its checked value goes.
template <class Target>
struct Option {
    OptionInfo info;
    void (*store)(Target&, const std::string& value) = nullptr;
};

struct Grammar {
    bool wordsEndOptions = false;  // the first word ends the options; later ones are words
    bool valuesOnOneLine = false;  // a value holding a control character is refused
    int helpColumn = 25;           // where the help lines start in --help
};

struct Parsed {
    std::vector<std::string> words;       // the arguments that are not options, in order
    std::vector<std::string_view> given;  // the long names of the options given, in order
    std::string error;                    // the refusal, without the program's name; empty: none
};

namespace detail {
using Store = void (*)(void* target, std::size_t row, const std::string& value);
Parsed parse(const std::vector<std::string>& args, const Grammar& grammar,
             const std::vector<OptionInfo>& infos, void* target, Store store);
}  // namespace detail

template <class Target>
std::vector<OptionInfo> infoOf(std::span<const Option<Target>> table) {
    std::vector<OptionInfo> infos;
    infos.reserve(table.size());
    for (const Option<Target>& row : table) infos.push_back(row.info);
    return infos;
}

// Parses `args` by the table into `target`; stops at the first refusal.
template <class Target>
Parsed parseOptions(const std::vector<std::string>& args, const Grammar& grammar,
                    std::span<const Option<Target>> table, Target& target) {
    struct Context {
        std::span<const Option<Target>> table;
        Target& target;
    } context{table, target};
    return detail::parse(args, grammar, infoOf(table), &context,
                         [](void* c, std::size_t row, const std::string& value) {
                             auto& rows = *static_cast<Context*>(c);
                             if (rows.table[row].store) rows.table[row].store(rows.target, value);
                         });
}

// The options' lines of --help: each entry's spellings, then its help lines from `column`.
std::string helpList(const std::vector<OptionInfo>& infos, int column);

// The manual page's OPTIONS entries (.TP paragraphs): each entry's spellings, its help as
// sentences, the row's further sentences, and the logvane.toml key.
std::string manEntries(const std::vector<OptionInfo>& infos);

// The lines of a manual page that the table writes lie between these two comment lines.
inline constexpr std::string_view kManBegin =
    ".\\\" The entries up to the next such line are written from the option table.";
inline constexpr std::string_view kManEnd =
    ".\\\" End of the entries written from the option table.";

}  // namespace logvane::cli
