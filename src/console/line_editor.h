#pragma once
// The one way typed text is read: echo behind a "_" mark, capitals, a maximum length, a tone
// for every refused key, and an optional check run on the text typed so far.

#include <functional>
#include <string>
#include <vector>

#include "console/console_services.h"

namespace logvane {

// What the caller made of a key the editor does not take itself: refused (the tone), taken
// (dropped), or the end of the edit with what is to follow it.
enum class KeyAnswer { Refuse, Taken, OpenBrowse };

// What ended an edit: Enter, or Ctrl-A with text (Entered); Esc, or Ctrl-A on an empty field
// (Abandoned); or a key its caller answered with OpenBrowse.
enum class EditEnd { Entered, Abandoned, OpenBrowse };

// The keys that parts of the program take on one line, a row each: a key the editor does not
// take itself is offered to the rows in the order they were added, and the first answer other
// than Refuse is the key's. A new part adds a row.
class LineKeys {
  public:
    using Row = std::function<KeyAnswer(Key, const std::string& typed)>;
    void add(Row row) { rows_.push_back(std::move(row)); }
    KeyAnswer offer(Key key, const std::string& typed) const;

  private:
    std::vector<Row> rows_;
};

// A check the caller lets an event handler ask for: when *requested is set and text has been
// typed, the editor runs `check` on a copy of the text at its next poll and clears the flag.
struct CheckRequest {
    bool* requested = nullptr;
    std::function<void(const std::string&)> check;
    // When set, called with the text after every key that changed it (for live displays).
    std::function<void(const std::string&)> changed;
    // When set, offered every key the editor would refuse (arrows, Delete, extended keys) with
    // the text so far: Refuse sounds the tone as before, Taken drops the key, and any other
    // answer ends the edit as Esc does, and is what editField returns.
    std::function<KeyAnswer(Key, const std::string&)> otherKey;
};

// Edits a field at the cursor, at most maxLength characters. `result` is replaced by the
// typed text only when Enter or Ctrl-A ended the edit and something was typed; otherwise it
// keeps what it held. Each call keeps its own state, so a nested call (a handler's own
// question) leaves an interrupted edit intact. Characters in `refused` are answered with the
// never-accepted tone, like control keys. `initial` is shown and edited as if already typed
// (a non-empty one is handed to the check's `changed` at once).
// Returns what ended the edit.
EditEnd editField(ConsoleServices& console, std::string& result, int maxLength,
                  const CheckRequest* check = nullptr, std::string_view refused = {},
                  std::string_view initial = {});

namespace tones {
constexpr const char* kRefusedBackspace = "L64FD";
constexpr const char* kFieldFull = "L64FA";
constexpr const char* kNeverAccepted = "L64EA";
}  // namespace tones

}  // namespace logvane
