#pragma once
// The readers of the config file's tables, one small function each, and the list that says
// which tables exist (config_tables.cpp). See config_file.h for how to add one.

#include <optional>

#include "config/config_file.h"
#include "config/config_values.h"

namespace logvane::config {

// The top-level keys: the long options without the dashes.
void readTopLevel(TableReader& table, ConfigValues& values);
// [station]
void readStationTable(TableReader& table, ConfigValues& values);
// [radio]
void readRadioTable(TableReader& table, ConfigValues& values);
// [entry]
void readEntryTable(TableReader& table, ConfigValues& values);
// [network] (network_table.cpp)
void readNetworkTable(TableReader& table, ConfigValues& values);

// [score_post] (score_post_table.cpp); read after [keyer], whose kind may give the mode.
void readScorePostTable(TableReader& table, ConfigValues& values);

// [keyer], [messages], [voice] (sending_tables.cpp)
void readKeyerTable(TableReader& table, ConfigValues& values);
void readMessagesTable(TableReader& table, ConfigValues& values);
void readVoiceTable(TableReader& table, ConfigValues& values);

// Reads the whole file's root table: the top-level keys, then every table of kTables; any
// other key or table is refused.
void readWholeFile(const TableReader::Source& root, ConfigValues& values,
                   std::optional<ConfigProblem>& problem);

}  // namespace logvane::config
