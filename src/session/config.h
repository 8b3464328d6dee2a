#pragma once
// The station config file under the command line: read once, before the terminal is touched,
// into the same plain options the command line gives. Nothing below the session sees the file.

#include <optional>
#include <string>

#include "config/config_file.h"
#include "config/config_values.h"
#include "session/options.h"

namespace logvane {

// Fills in from the file what the command line left unset (the command line wins), then
// settles the values that depend on others (the section list follows --rules unless
// --sections is given).
void applyConfig(const config::ConfigValues& file, CommandLine& commandLine);

// The password in the file at `path`: its first line, without the line end. Nothing when the
// file cannot be read or holds none, with the reason in `why` (never any of its contents).
std::optional<std::string> readPasswordFile(const std::string& path, std::string& why);

// Finds and reads the config file the command line asks for (--config, --no-config, else
// the places) and applies it. A refused file, or a named one that cannot be read, sets
// `error` to one line naming the file, the line and the key.
CommandLine withConfig(CommandLine commandLine, const config::ConfigPlaces& places);

}  // namespace logvane
