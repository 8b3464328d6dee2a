#pragma once
// The station config file, logvane.toml: where it is found, and reading it into ConfigValues.
//
// How to add a table ([radio], say):
//   1. Give it a struct of optionals in config_values.h and a member of ConfigValues.
//   2. Write `void readRadioTable(TableReader&, ConfigValues&)` in a file of its own
//      (src/config/radio_table.cpp), declared in config_tables.h. Ask the reader for every key
//      the table knows (text, flag, number, choice, ...); keys nobody asked for are refused as
//      unknown when the table ends, so a typo is never ignored.
//   3. Add {"radio", readRadioTable} to kTables in config_tables.cpp. A table that is not in
//      that list is refused as unknown.
//   4. Copy the values into the program's own options where the program takes them (logvane:
//      applyConfig in session/config.cpp), under the command line, which wins.
// Values are checked here, where the file's line is known; the programs only copy them.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_source.h"
#include "config/config_values.h"

namespace logvane::config {

// What is wrong with a config file: the file, the line (0 when it has none), the key (with its
// table, "radio.speed"; empty when there is none) and why.
struct ConfigProblem {
    std::string file;
    long line = 0;
    std::string key;
    std::string what;
};

// One line for standard error, without the program's name:
// `logvane.toml line 3, key "mute": expected true or false, not a string`.
std::string describe(const ConfigProblem& problem);

// Where the config file is looked for when none is named: the log's folder, else
// $XDG_CONFIG_HOME/logvane (or $HOME/.config/logvane when XDG_CONFIG_HOME is unset or empty).
struct ConfigPlaces {
    std::string logFolder = ".";
    std::string xdgConfigHome;  // the environment's values, empty when unset
    std::string home;
};

// The places of this process: the current folder and the environment.
ConfigPlaces placesFromEnvironment();

// The file to read: the named one when given (it must then exist: reading reports it
// missing), none with noConfig, else the first logvane.toml of the places that exists, usable
// or not (reading then says why it cannot be used: it is never passed over for the next
// place); empty when there is none to read.
std::string findConfigFile(const ConfigPlaces& places, const std::string& named, bool noConfig);

struct ConfigResult {
    ConfigValues values;
    std::optional<ConfigProblem> problem;  // set: the file is refused, values are incomplete
};

// Reads and checks the whole file at `path`: a regular file of at most kConfigSizeLimit bytes
// (anything else is refused before it is opened or read).
ConfigResult readConfigFile(const std::string& path);
// The same for text already read; `path` only names it in problems.
ConfigResult readConfigText(std::string_view text, const std::string& path);

// The rules and the section list in force. The command line beats the file; within one place
// the section list given beats the one that follows from the rules. Empty optionals were not
// given; both default to "1990".
struct RulesInForce {
    std::string rules, sections;
};
RulesInForce settleRules(const std::optional<std::string>& rules,
                         const std::optional<std::string>& sections, const ConfigValues& file);

// One table of the file, handed to the function that reads it. Each getter returns the
// key's value when the file sets it with the right kind and in range, and nothing otherwise;
// a wrong value becomes the file's problem (the first one found is kept).
class TableReader {
  public:
    struct Source;
    TableReader(const Source& source, std::string tableName, std::optional<ConfigProblem>& problem);
    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;

    std::optional<std::string> text(std::string_view key);
    std::optional<bool> flag(std::string_view key);
    std::optional<std::int64_t> number(std::string_view key, std::int64_t min, std::int64_t max);
    // A text that must be one of `allowed`, compared after upper-casing when `upperCase`.
    std::optional<std::string> choice(std::string_view key,
                                      std::initializer_list<const char*> allowed,
                                      bool upperCase = false);
    // A list of words: an array of texts, or one text split at blanks.
    std::optional<std::vector<std::string>> words(std::string_view key);
    // The kind of a key's value ("text", "true or false", "whole number", "table", ...), or
    // empty when the file does not set it; for keys that take more than one kind.
    std::string kindOf(std::string_view key) const;
    // Reads the table `key` with `read` when the file has it (refused when `key` is not a
    // table).
    void table(std::string_view key, const std::function<void(TableReader&)>& read);
    // Every key the table holds, in the file's order, for tables whose keys are free names.
    std::vector<std::string> keys() const;
    // Makes `what` the problem of `key` (for checks the getters cannot make).
    void refuse(std::string_view key, const std::string& what);
    // The line of the file that sets `key`, or the table's line when it sets none.
    long lineOf(std::string_view key) const;
    // True once the file has a problem.
    bool failed() const { return problem_.has_value(); }
    // Refuses the first key that no getter was asked about. Called when the table ends.
    void finish();

  private:
    const Source& source_;
    std::string tableName_;
    std::optional<ConfigProblem>& problem_;
    std::vector<std::string> asked_;
};

}  // namespace logvane::config
