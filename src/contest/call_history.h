#pragma once
// A call history: the check and section that stations gave in earlier contests, read from the
// comma-separated format other loggers share. It is a hint to check against what is heard,
// never a serial and never a precedence.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "contest/log_model.h"

namespace logvane {

// What a history knows of one call; a check or section it lacks (or had wrong) is empty.
struct HistoryEntry {
    std::string check;    // two digits
    std::string section;  // one of the sections in force
    std::string userText;
};

class CallHistory {
  public:
    // Reads the shared format: "#" lines are comments; a line "!!Order!!,Call,CK,Sect,UserText"
    // (any order, other columns ignored, "Check" another name of "CK") names the columns of the
    // lines after it, until the next such line. Calls are raised to capitals; a check that is
    // not two digits, or a section `sections` does not hold, is left out of that entry. A later
    // line of the same call replaces the earlier one. Lines that cannot be an entry (before any
    // "!!Order!!", without a call, or with a call that is no call sign's characters) are
    // counted in `badLines`. `error` is set, and nothing else, when no "!!Order!!" line names
    // Call.
    struct Read;
    static Read fromText(std::string_view text, const SectionTable& sections);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // The entry of exactly this call (already in capitals), or nullptr.
    const HistoryEntry* find(std::string_view call) const;
    // Every call of the history, in alphabetical sequence.
    std::vector<std::string> calls() const;
    bool contains(std::string_view call) const { return find(call) != nullptr; }

  private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, HistoryEntry, Hash, std::equal_to<>> entries_;
};

struct CallHistory::Read {
    CallHistory history;
    std::size_t badLines = 0;
    std::string error;  // empty: read
};

// The history file's lines for `entries` (call, check, section; in the order given), with its
// "!!Order!!" line, ready to be read back by CallHistory::fromText.
std::string historyFileText(const std::vector<std::pair<std::string, HistoryEntry>>& entries);
// The same built a line at a time: the "!!Order!!" line, then one line an entry.
void appendHistoryHeader(std::string& text);
void appendHistoryLine(std::string& text, std::string_view call, std::string_view check,
                       std::string_view section);

// The fill colour of what comes from a history, on row 15 and on the (Y/N) line.
constexpr int kHistoryColour = 11;

}  // namespace logvane
