#pragma once
// The station's own exchange in [station] (call, precedence, check, section): the answers a
// new log's set-up questions start with. They are checked once the rules in force are known,
// since the command line may name other rules than the file does.

#include <optional>
#include <string_view>

#include "config/config_file.h"
#include "config/config_values.h"
#include "contest/rules.h"

namespace logvane::config {

// The first of the four values set that the rules (and their section list) would not take as
// the station's own, as a problem with its line and key (the file left for the caller to
// name); nothing when every one set is good. Letters count in either case.
std::optional<ConfigProblem> checkOwnExchange(const StationTable& station,
                                              const ContestRules& rules);

}  // namespace logvane::config
