#pragma once
// Corrections after the commit: Up at an empty received line opens the browse of the whole log
// in the last-five window; Enter there edits the chosen contact, Delete removes the last one.
// Every change is recounted and saved as one change of the log, its state file and its
// frequencies, then drawn.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console_services.h"
#include "console/line_editor.h"
#include "contest/log_model.h"
#include "contest/rules.h"
#include "session/figures_view.h"
#include "session/log_store.h"
#include "storage/file_system.h"

namespace logvane {

class LogCorrections {
  public:
    // What the entry cycle lends the corrections.
    struct Entry {
        // The typed line read into its five fields, each missing or wrong one asked for again.
        std::function<ReceivedExchange(const std::string& line)> readExchange;
        // Row 14's send line, drawn again after an edit and a change.
        std::function<void()> writeSendLine;
        // The printer log is on (F3): a saved change is printed with its mark.
        const bool& printerLogOn;
        // The status panel's counts and the section grid, drawn again after a change; without
        // it, this log's own.
        std::function<void()> drawCounts = {};
    };
    // The log, the state and the section table are the session's and are changed here;
    // `logName` names the frequency file that a deletion shortens.
    LogCorrections(ConsoleServices& console, FileSystem& files, std::string logName, QsoLog& log,
                   ContestState& state, SectionTable& sections, const ContestRules& rules,
                   LogStore& store, FiguresView& figures, Entry entry);

    // The received line's row for Up at an empty line, when the log holds a contact.
    void addEntryKeys(LineKeys& keys);
    // The main screen is up, or gone (a quit confirmed in the browse leaves nothing drawn
    // behind it).
    void start() { mainScreenUp_ = true; }
    void stop() { mainScreenUp_ = false; }
    // The serial sent to contact `index`, where the station hands out serials; else its index.
    void useSerials(std::function<std::uint64_t(std::size_t)> serialOf) {
        serialOf_ = std::move(serialOf);
    }
    // The browse, until Esc, Down past the last contact, or a saved change; the last-five
    // window and the message row are then as they were.
    void browse();

  private:
    // True when the contact was replaced.
    bool edit(std::size_t index);
    void deleteLast();
    // Contact `index` as the operator knows it: the serial sent to it, four digits.
    std::string serialText(std::size_t index) const;
    // Recounts the log, saves it with `sideFiles` as one change, prints the changed contact
    // with `mark`, redraws.
    void save(const LogChange& change, std::string_view mark,
              std::vector<SideFileBytes> sideFiles = {});

    ConsoleServices& console_;
    FileSystem& files_;
    std::string logName_;
    QsoLog& log_;
    ContestState& state_;
    SectionTable& sections_;
    const ContestRules& rules_;
    LogStore& store_;
    FiguresView& figures_;
    Entry entry_;
    std::function<std::uint64_t(std::size_t)> serialOf_;
    bool mainScreenUp_ = false;
};

}  // namespace logvane
