#pragma once
// Runs the whole program on a key script in a temporary folder.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contest/log_model.h"
#include "session/run_logvane.h"
#include "support/test_platform.h"

namespace logvane::testing {

// The files as they stood after one commit.
struct FilesAfterCommit {
    std::string log;
    std::string state;
    long long nextSerial = 0;
};

struct ContestRun {
    TempDir dir;
    std::unique_ptr<ScriptedConsole> s;
    RunOptions options;
    std::vector<FilesAfterCommit> commits;
    // The same after every edit and deletion.
    std::vector<FilesAfterCommit> changes;
    // Called once the doubles exist, before the program starts.
    std::function<void(ScriptedConsole&)> prepare;
    // Called at every screen update, to see what the operator saw along the way.
    std::function<void(const ScreenModel&)> watch;
    bool ended = false;  // the program ended by itself (ProgramExit)
    int status = -1;

    // Runs `commandLine` with `keys`; returns when the program ends or the script runs out.
    void run(const std::string& commandLine, const std::string& keys,
             LocalDateTime start = {2026, 11, 7, 21, 30, 0, 0}) {
        s = std::make_unique<ScriptedConsole>(keys, start);
        s->terminal.onPresent = watch;
        if (prepare) prepare(*s);
        commits.clear();
        changes.clear();
        options.afterCommit = [this](const ContestState& state, const QsoLog&) {
            commits.push_back({dir.read("TEST"), dir.read("TEST.DAT"), state.nextSerial});
        };
        options.afterChange = [this](const ContestState& state, const QsoLog&) {
            changes.push_back({dir.read("TEST"), dir.read("TEST.DAT"), state.nextSerial});
        };
        ended = false;
        try {
            status = runLogvane(s->console, commandLine, options);
            ended = true;
        } catch (const ScriptExhausted&) {
        }
    }
    std::string text(int row, int column, int length) const { return s->text(row, column, length); }
    // The whole screen, one numbered row a line, for failure messages.
    std::string dump() const {
        std::string out = "\n";
        for (int row = 1; row <= kScreenRows; ++row)
            out += (row < 10 ? " " : "") + std::to_string(row) + "|" + s->screen().rowText(row) +
                   "|\n";
        return out;
    }
    int colour(int row, int column) const { return s->colour(row, column); }
};

// A log line from its eight fields, in the file's columns.
inline std::string logLine(const std::string& band, const std::string& timeMark,
                           const std::string& utc, const std::string& number,
                           const std::string& precedence, const std::string& call,
                           const std::string& check, const std::string& section) {
    auto pad = [](const std::string& v, std::size_t w) { return fixedWidth(v, w); };
    return pad(band, 4) + "  " + pad(timeMark, 5) + "  " + pad(utc, 4) + "  " + pad(number, 4) +
           "  " + pad(precedence, 2) + "  " + pad(call, 10) + "  " + pad(check, 2) + "  " +
           pad(section, 6) + "\r\n";
}

// The keys of a new log's set-up for K9OP B 55 IL on 80 m, after the title screen.
inline const char* kNewLogSetup =
    "x"
    "k9op<ret>b<ret>55<ret>il<ret>"
    "80m<ret>";

}  // namespace logvane::testing
