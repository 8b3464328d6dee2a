#pragma once
// The state file: one line of eight comma-separated items holding what the log lines do not,
// the two running counts and the station's own exchange.

#include <optional>
#include <string>

#include "console/io_error.h"
#include "contest/log_model.h"
#include "storage/file_system.h"

namespace logvane {

// A single-precision number as the file holds it: at most 7 significant digits, whole numbers
// as digits alone, no zero before the point, "E" exponent form when it does not fit.
std::string formatSingle(double value);
// A double-precision number: the same with 16 significant digits and a "D" exponent.
std::string formatDouble(double value);

// nextSerial, multiplierCount, validQsoCount, score and the four quoted own-exchange texts,
// without a line end. The texts never hold a double quote (set-up refuses it).
std::string formatStateLine(const ContestState& state);

// Replaces `stateName` by the state line and CR LF, durably: after a failure the old file is
// still whole.
std::optional<IoError> writeStateFile(FileSystem& files, const std::string& stateName,
                                      const ContestState& state);

// The eight items as read; items 1 and 4 are kept for checks but never become state.
struct StateFileItems {
    double nextSerial = 0, multiplierCount = 0, validQsoCount = 0, score = 0;
    std::string ownCall, ownPrecedence, ownCheck, ownSection;
};

struct StateFileRead {
    std::optional<StateFileItems> items;
    // When items is empty: the file and exactly what is wrong with it, for the operator.
    std::string error;
};

// Reads and checks the eight items. A file that cannot be read, is empty, holds fewer than
// eight items or an item not of its form gives an error naming the file and the fault.
StateFileRead readStateFile(FileSystem& files, const std::string& stateName);

// Takes the counts and the own exchange (items 2, 3 and 5 to 8) into the state and rebuilds
// ownExchange.
void applyStateItems(const StateFileItems& items, ContestState& state);

}  // namespace logvane
