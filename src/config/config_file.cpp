/*
 * Finds the station's TOML file and turns it into ConfigValues, or into a single ConfigProblem
 * that says where it went wrong. readConfigFile fetches the bytes and passes them to
 * readConfigText, which parses them and has readWholeFile walk the tree through TableReader
 * objects. The readers share one problem slot by reference: the first refusal fills it, and from
 * then on the getters return nothing. Getters also note the keys they were asked for, so finish()
 * has to run after the last getter of its table.
 */
#include "config/config_file.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "config/config_source.h"
#include "config/config_tables.h"
#include "config/toml_place.h"
#include "console/one_line.h"

namespace logvane::config {

// Defined here so that the header needs no toml++ type. It only refers to the table, so the parsed
// tree must outlive the readers that use it.
struct TableReader::Source {
    const toml::table& table;
};

namespace {

// The words are made to follow "expected ..., not" in a message. readTopLevel also compares them
// to tell the forms of scp apart, so a change to "a text" or "true or false" must be made there
// too.
std::string kindName(const toml::node& node) {
    switch (node.type()) {
        case toml::node_type::string:
            return "a text";
        case toml::node_type::integer:
            return "a whole number";
        case toml::node_type::floating_point:
            return "a number with a fraction";
        case toml::node_type::boolean:
            return "true or false";
        case toml::node_type::array:
            return "a list";
        case toml::node_type::table:
            return "a table";
        default:
            // The date, time and date-time kinds of toml++ share one wording.
            return "a date or time";
    }
}

// C0, DEL and C1 (U+0080 to U+009F): a value is printed, and they would move the cursor.
bool hasControl(std::string_view text) { return hasControlCharacter(text); }

std::string upper(std::string text) {
    // The cast to unsigned char matters: toupper is undefined for a negative value, which a byte
    // of UTF-8 can be where char is signed.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// How much of an outside text a message echoes: a key or value of a megabyte is still one
// short line.
constexpr std::size_t kEchoedKey = 60;
constexpr std::size_t kEchoedValue = 40;
constexpr std::size_t kEchoedReason = 200;

// A value for a message, in quotes, on one short line.
std::string inQuotes(std::string_view text, std::size_t limit = kEchoedValue) {
    return "\"" + shortExcerpt(text, limit) + "\"";
}

}  // namespace

std::string describe(const ConfigProblem& problem) {
    // Unlike the key and the reason, the file name is given whole, with no length limit.
    std::string line = escapeControls(problem.file);
    if (problem.line > 0) line += " line " + std::to_string(problem.line);
    if (!problem.key.empty()) line += ", key " + inQuotes(problem.key, kEchoedKey);
    return line + ": " + shortExcerpt(problem.what, kEchoedReason);
}

ConfigPlaces placesFromEnvironment() {
    ConfigPlaces places;
    // getenv returns null for an unset variable, and a std::string must not be assigned from null;
    // the field then stays empty.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME")) places.xdgConfigHome = xdg;
    if (const char* home = std::getenv("HOME")) places.home = home;
    return places;
}

std::string findConfigFile(const ConfigPlaces& places, const std::string& named, bool noConfig) {
    // Tested first, so noConfig wins even when a file is named.
    if (noConfig) return {};
    if (!named.empty()) return named;
    // An empty folder would otherwise make the candidate "/logvane.toml", in the root folder.
    const std::string folder = places.logFolder.empty() ? "." : places.logFolder;
    std::string candidate = folder + "/logvane.toml";
    if (configFileExists(candidate)) return candidate;
    std::string base = places.xdgConfigHome;
    // HOME counts only when XDG_CONFIG_HOME is empty: a home of "/home/op" leads to
    // "/home/op/.config/logvane/logvane.toml".
    if (base.empty() && !places.home.empty()) base = places.home + "/.config";
    // Without this the candidate would be the absolute path "/logvane/logvane.toml".
    if (base.empty()) return {};
    candidate = base + "/logvane/logvane.toml";
    return configFileExists(candidate) ? candidate : std::string{};
}

RulesInForce settleRules(const std::optional<std::string>& rules,
                         const std::optional<std::string>& sections, const ConfigValues& file) {
    RulesInForce settled;
    settled.rules = rules ? *rules : file.rules.value_or("1990");
    // Rules given on the command line also set aside the file's section list. With "current" given
    // there and sections = "1990" in the file, both settle on "current"; with both values from the
    // file, the two may differ.
    if (sections)
        settled.sections = *sections;
    else if (!rules && file.sections)
        settled.sections = *file.sections;
    else
        settled.sections = settled.rules == "current" ? "current" : "1990";
    return settled;
}

ConfigResult readConfigFile(const std::string& path) {
    ConfigResult result;
    std::string text;
    if (std::optional<std::string> problem = readConfigBytes(path, text)) {
        // Nothing was parsed, so there is no line or key to give, and describe() leaves both out:
        // `logvane.toml: is a folder, not a file`.
        result.problem = ConfigProblem{path, 0, "", *problem};
        return result;
    }
    return readConfigText(text, path);
}

ConfigResult readConfigText(std::string_view text, const std::string& path) {
    ConfigResult result;
    toml::table root;
    try {
        root = toml::parse(text, path);
    } catch (const toml::parse_error& error) {
        const long line = static_cast<long>(error.source().begin.line);
        // A failed parse leaves no tree to search, so the key has to be found in the raw text by
        // its line.
        result.problem = ConfigProblem{path, line, keyAtLine(text, line),
                                       "not valid TOML: " + std::string(error.description())};
        return result;
    }
    // source and root live in this frame for as long as the readers refer to them.
    TableReader::Source source{root};
    readWholeFile(source, result.values, result.problem);
    // The readers do not know the path and leave the file name empty in their problems; it is
    // filled in here.
    if (result.problem) result.problem->file = path;
    return result;
}

// --- TableReader ---------------------------------------------------------------------------

namespace {

const toml::node* find(const toml::table& table, std::string_view key) { return table.get(key); }

// The value of a key a getter was asked about (so that it is not refused as unknown); none when
// the file lacks it or already has a problem.
const toml::node* ask(const toml::table& table, std::string_view key,
                      std::vector<std::string>& asked,
                      const std::optional<ConfigProblem>& problem) {
    // Noted even when the key is absent or its value turns out wrong, because finish() only needs
    // to know that the program recognises the key.
    asked.emplace_back(key);
    return problem ? nullptr : find(table, key);
}

}  // namespace

// The source and the problem slot are held by reference and must outlive the reader; the table
// name is its own.
TableReader::TableReader(const Source& source, std::string tableName,
                         std::optional<ConfigProblem>& problem)
    : source_(source), tableName_(std::move(tableName)), problem_(problem) {}

long TableReader::lineOf(std::string_view key) const {
    long line = 0;
    if (const toml::node* node = find(source_.table, key))
        line = static_cast<long>(node->source().begin.line);
    // An absent key, or a value without a position, falls back to the line where the table begins.
    return line != 0 ? line : static_cast<long>(source_.table.source().begin.line);
}

void TableReader::refuse(std::string_view key, const std::string& what) {
    // Later refusals are often consequences of the first, so they must not replace it.
    if (problem_) return;
    const long line = lineOf(key);
    // "speed" in the table "radio" becomes "radio.speed"; at the top level the table name is empty
    // and the key stands alone.
    std::string full = tableName_.empty() ? std::string(key) : tableName_ + "." + std::string(key);
    problem_ = ConfigProblem{"", line, full, what};
}

std::optional<std::string> TableReader::text(std::string_view key) {
    const toml::node* node = ask(source_.table, key, asked_, problem_);
    if (!node) return std::nullopt;
    if (!node->is_string()) {
        refuse(key, "expected a text in quotes, not " + kindName(*node));
        return std::nullopt;
    }
    std::string value = node->as_string()->get();
    // A quoted TOML text can still hold such characters, through an escape like \n or a multi-line
    // string.
    if (hasControl(value)) {
        refuse(key, "a value is one line, without control characters");
        return std::nullopt;
    }
    return value;
}

std::optional<bool> TableReader::flag(std::string_view key) {
    const toml::node* node = ask(source_.table, key, asked_, problem_);
    if (!node) return std::nullopt;
    // Nothing is converted: 1 or a quoted "true" is refused.
    if (!node->is_boolean()) {
        refuse(key, "expected true or false, not " + kindName(*node));
        return std::nullopt;
    }
    return node->as_boolean()->get();
}

std::optional<std::int64_t> TableReader::number(std::string_view key, std::int64_t min,
                                                std::int64_t max) {
    const toml::node* node = ask(source_.table, key, asked_, problem_);
    if (!node) return std::nullopt;
    // 7.0 is refused as well, since TOML makes it a floating-point value.
    if (!node->is_integer()) {
        refuse(key, "expected a whole number, not " + kindName(*node));
        return std::nullopt;
    }
    const std::int64_t value = node->as_integer()->get();
    // Both ends are allowed: with 1 to 999999999, 1 passes and 0 is refused.
    if (value < min || value > max) {
        refuse(key, std::to_string(value) + " is out of range; it takes " + std::to_string(min) +
                        " to " + std::to_string(max));
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> TableReader::choice(std::string_view key,
                                               std::initializer_list<const char*> allowed,
                                               bool upperCase) {
    // text() has already refused a wrong kind or a control character, so nothing more is reported
    // here.
    std::optional<std::string> value = text(key);
    if (!value) return std::nullopt;
    // The compared form is also what is returned, so with upperCase a "low" in the file comes back
    // as "LOW".
    const std::string compared = upperCase ? upper(*value) : *value;
    for (const char* a : allowed)
        if (compared == a) return compared;
    // Joins the allowed words for the message: the last is preceded by " or ", the earlier ones by
    // ", ", as in "HIGH, LOW or QRP". i counts the words reached so far.
    std::string list;
    std::size_t i = 0;
    for (const char* a : allowed) {
        if (i > 0)
            list += ++i == allowed.size() ? " or " : ", ";
        else
            ++i;
        list += a;
    }
    refuse(key, "takes " + list + ", not " + inQuotes(*value));
    return std::nullopt;
}

std::optional<std::vector<std::string>> TableReader::words(std::string_view key) {
    const toml::node* node = ask(source_.table, key, asked_, problem_);
    if (!node) return std::nullopt;
    std::vector<std::string> result;
    // Adds the words of one text to the result; false means a problem has been recorded and the
    // whole list is to be dropped.
    auto take = [&](const toml::node& item) {
        if (!item.is_string()) {
            refuse(key, "expected texts in quotes, not " + kindName(item));
            return false;
        }
        // Splitting takes tabs and line ends as blanks, so the check below meets only other
        // control characters. A blank text adds no word, and the result is then an empty list
        // rather than nothing.
        std::istringstream split(item.as_string()->get());
        for (std::string word; split >> word;) {
            if (hasControl(word)) {
                refuse(key, "a value is one line, without control characters");
                return false;
            }
            result.push_back(word);
        }
        return true;
    };
    if (const toml::array* array = node->as_array()) {
        // One bad item discards the words already taken, so a caller never gets part of a list.
        for (const toml::node& item : *array)
            if (!take(item)) return std::nullopt;
    } else if (!take(*node)) {
        return std::nullopt;
    }
    return result;
}

void TableReader::table(std::string_view key, const std::function<void(TableReader&)>& read) {
    const toml::node* node = ask(source_.table, key, asked_, problem_);
    // For an absent table `read` is not called at all, so it can take being called as proof that
    // the table is there.
    if (!node) return;
    const toml::table* inner = node->as_table();
    if (!inner) {
        refuse(key, "expected a table, not " + kindName(*node));
        return;
    }
    Source source{*inner};
    // The inner reader gets the same problem slot, so a refusal inside this table also stops the
    // outer one.
    TableReader reader(source,
                       tableName_.empty() ? std::string(key) : tableName_ + "." + std::string(key),
                       problem_);
    read(reader);
    // Must follow read(), which is what marks the table's keys as asked.
    reader.finish();
}

std::string TableReader::kindOf(std::string_view key) const {
    // Does not mark the key as asked: a caller that finds a kind here must still use a getter or
    // refuse the key, or finish() will call it unknown.
    const toml::node* node = find(source_.table, key);
    return node ? kindName(*node) : std::string{};
}

std::vector<std::string> TableReader::keys() const {
    // Listing a key does not mark it as asked either; each must still be read through a getter.
    std::vector<std::string> names;
    for (auto&& [key, node] : source_.table) names.emplace_back(key.str());
    return names;
}

void TableReader::finish() {
    // A wrong value found earlier is kept in preference to an unknown key.
    if (problem_) return;
    for (auto&& [key, node] : source_.table) {
        if (std::find(asked_.begin(), asked_.end(), key.str()) != asked_.end()) continue;
        // The position of the key itself, not of its value.
        const long line = static_cast<long>(key.source().begin.line);
        const std::string full =
            tableName_.empty() ? std::string(key.str()) : tableName_ + "." + std::string(key.str());
        problem_ = ConfigProblem{"", line > 0 ? line : 0, full,
                                 node.is_table() ? "unknown table" : "unknown key"};
        return;
    }
}

}  // namespace logvane::config
