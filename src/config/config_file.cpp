#include "config/config_file.h"

#include <toml++/toml.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/config_tables.h"
#include "console/one_line.h"

namespace logvane::config {

struct TableReader::Source {
    const toml::table& table;
};

namespace {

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
            return "a date or time";
    }
}

bool hasControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; });
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool canRead(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

// A value for a message, in quotes, on one line.
std::string inQuotes(std::string_view text) { return "\"" + escapeControls(text) + "\""; }

// The key written at the start of line `line` of `text` ("mute" of "mute = yes"), for parse
// errors, whose description names no key; empty when the line holds none.
std::string keyOnLine(std::string_view text, long line) {
    for (long l = 1; l < line && !text.empty(); ++l) {
        std::size_t end = text.find('\n');
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    text = text.substr(0, text.find('\n'));
    std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) return {};
    std::string_view key = text.substr(0, eq);
    while (!key.empty() && (key.front() == ' ' || key.front() == '\t')) key.remove_prefix(1);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.remove_suffix(1);
    const bool bare = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    });
    return bare ? std::string(key) : std::string{};
}

}  // namespace

std::string describe(const ConfigProblem& problem) {
    std::string line = escapeControls(problem.file);
    if (problem.line > 0) line += " line " + std::to_string(problem.line);
    if (!problem.key.empty()) line += ", key " + inQuotes(problem.key);
    return line + ": " + escapeControls(problem.what);
}

ConfigPlaces placesFromEnvironment() {
    ConfigPlaces places;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME")) places.xdgConfigHome = xdg;
    if (const char* home = std::getenv("HOME")) places.home = home;
    return places;
}

std::string findConfigFile(const ConfigPlaces& places, const std::string& named, bool noConfig) {
    if (noConfig) return {};
    if (!named.empty()) return named;
    const std::string folder = places.logFolder.empty() ? "." : places.logFolder;
    std::string candidate = folder + "/logvane.toml";
    if (canRead(candidate)) return candidate;
    std::string base = places.xdgConfigHome;
    if (base.empty() && !places.home.empty()) base = places.home + "/.config";
    if (base.empty()) return {};
    candidate = base + "/logvane/logvane.toml";
    return canRead(candidate) ? candidate : std::string{};
}

RulesInForce settleRules(const std::optional<std::string>& rules,
                         const std::optional<std::string>& sections, const ConfigValues& file) {
    RulesInForce settled;
    settled.rules = rules ? *rules : file.rules.value_or("1990");
    if (sections)
        settled.sections = *sections;
    else if (!rules && file.sections)
        settled.sections = *file.sections;
    else
        settled.sections = settled.rules == "current" ? "current" : "1990";
    return settled;
}

ConfigResult readConfigFile(const std::string& path) {
    // A folder opens as a stream that reads nothing, which would pass for an empty file.
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        ConfigResult result;
        result.problem = ConfigProblem{path, 0, "", "is a folder, not a file"};
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const int error = errno;
        ConfigResult result;
        result.problem = ConfigProblem{
            path, 0, "", std::string("cannot read it: ") + std::strerror(error ? error : ENOENT)};
        return result;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        ConfigResult result;
        result.problem = ConfigProblem{path, 0, "", "cannot read it"};
        return result;
    }
    return readConfigText(text.str(), path);
}

ConfigResult readConfigText(std::string_view text, const std::string& path) {
    ConfigResult result;
    toml::table root;
    try {
        root = toml::parse(text, path);
    } catch (const toml::parse_error& error) {
        const long line = static_cast<long>(error.source().begin.line);
        result.problem = ConfigProblem{path, line, keyOnLine(text, line),
                                       "not valid TOML: " + std::string(error.description())};
        return result;
    }
    TableReader::Source source{root};
    readWholeFile(source, result.values, result.problem);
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
    asked.emplace_back(key);
    return problem ? nullptr : find(table, key);
}

}  // namespace

TableReader::TableReader(const Source& source, std::string tableName,
                         std::optional<ConfigProblem>& problem)
    : source_(source), tableName_(std::move(tableName)), problem_(problem) {}

void TableReader::refuse(std::string_view key, const std::string& what) {
    if (problem_) return;
    long line = 0;
    if (const toml::node* node = find(source_.table, key))
        line = static_cast<long>(node->source().begin.line);
    if (line == 0) line = static_cast<long>(source_.table.source().begin.line);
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
    if (hasControl(value)) {
        refuse(key, "a value is one line, without control characters");
        return std::nullopt;
    }
    return value;
}

std::optional<bool> TableReader::flag(std::string_view key) {
    const toml::node* node = ask(source_.table, key, asked_, problem_);
    if (!node) return std::nullopt;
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
    if (!node->is_integer()) {
        refuse(key, "expected a whole number, not " + kindName(*node));
        return std::nullopt;
    }
    const std::int64_t value = node->as_integer()->get();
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
    std::optional<std::string> value = text(key);
    if (!value) return std::nullopt;
    const std::string compared = upperCase ? upper(*value) : *value;
    for (const char* a : allowed)
        if (compared == a) return compared;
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
    auto take = [&](const toml::node& item) {
        if (!item.is_string()) {
            refuse(key, "expected texts in quotes, not " + kindName(item));
            return false;
        }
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
        for (const toml::node& item : *array)
            if (!take(item)) return std::nullopt;
    } else if (!take(*node)) {
        return std::nullopt;
    }
    return result;
}

void TableReader::table(std::string_view key, const std::function<void(TableReader&)>& read) {
    const toml::node* node = ask(source_.table, key, asked_, problem_);
    if (!node) return;
    const toml::table* inner = node->as_table();
    if (!inner) {
        refuse(key, "expected a table, not " + kindName(*node));
        return;
    }
    Source source{*inner};
    TableReader reader(source,
                       tableName_.empty() ? std::string(key) : tableName_ + "." + std::string(key),
                       problem_);
    read(reader);
    reader.finish();
}

std::string TableReader::kindOf(std::string_view key) const {
    const toml::node* node = find(source_.table, key);
    return node ? kindName(*node) : std::string{};
}

std::vector<std::string> TableReader::keys() const {
    std::vector<std::string> names;
    for (auto&& [key, node] : source_.table) names.emplace_back(key.str());
    return names;
}

void TableReader::finish() {
    if (problem_) return;
    for (auto&& [key, node] : source_.table) {
        if (std::find(asked_.begin(), asked_.end(), key.str()) != asked_.end()) continue;
        const long line = static_cast<long>(key.source().begin.line);
        const std::string full =
            tableName_.empty() ? std::string(key.str()) : tableName_ + "." + std::string(key.str());
        problem_ = ConfigProblem{"", line > 0 ? line : 0, full,
                                 node.is_table() ? "unknown table" : "unknown key"};
        return;
    }
}

}  // namespace logvane::config
