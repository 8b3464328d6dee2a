#pragma once
// The program's entry: title screen, log name and UTC offset, which files exist, and the
// decision between a new log, a resumed log and the refusal.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_services.h"

namespace logvane {

class FileSystem;
class LogLock;

struct StartupSettings {
    std::string logName;
    std::string stateName;  // logName + ".DAT"
    float utcOffsetHundreds = 0;
    bool logFound = false;
    bool stateFound = false;
    // The run's hold on the log, released when the last copy of the settings goes.
    std::shared_ptr<LogLock> lock;
};

// Splits at blanks and tabs into at most `limit` words; the rest of the text is ignored.
std::vector<std::string> splitCommandLine(std::string_view text, std::size_t limit);

// The number at the start of text (blanks skipped, optional sign, digits, optional fraction)
// times 100; 0 when the text holds no such number.
float offsetHundreds(std::string_view text);

// Clears the screen, draws the framed title, waits for a key, clears again.
void showTitleScreen(ConsoleServices& console);
// "Press any key to continue..." at row 24, column 1; waits for a key and discards it.
void waitAnyKey(ConsoleServices& console);
// "Press any key to return to DOS... " and a full block at the cursor, a key, then the end
// with `status` (throws ProgramExit): 0 for a confirmed quit, 1 for an end after a failure.
[[noreturn]] void exitAfterKey(ConsoleServices& console, int status = 0);

// The log name that the command-line text gives without asking (exactly two words, upper-cased
// as start-up takes them), or nothing when start-up will ask for it.
std::optional<std::string> commandLineLogName(std::string_view commandLineText);

// Why a log named `logName` cannot be kept in its folder (missing, not a folder, not writable),
// as one line naming the folder and the system's reason; nothing when it can.
std::optional<std::string> logFolderProblem(FileSystem& files, const std::string& logName);

// The whole start-up: returns the settings of a new or resumed log, or refuses a log whose
// folder cannot be written or a log file without its state file (ends the program through
// exitAfterKey, status 1). With `offsetFromSystem` the UTC offset is the system time zone's
// and only the log name is taken from the words or asked for (both are, as without it, when
// the zone is not known).
StartupSettings runStartup(ConsoleServices& console, std::string_view commandLineText,
                           FileSystem& files, bool offsetFromSystem = false);

// The offset as "+6", "-5.5", "+0": hundredths of hours with a sign, whole hours without
// a fraction; `gap` goes between the sign and the number.
std::string signedHours(long hundreds, std::string_view gap = {});

// When `utcOffsetHundreds` differs from the offset the system's time zone gives for now, row 23
// asks "System clock: UTC 03:15 = local + 6, but +0 gives 21:15. Use +6? (Y/N)" and waits for a
// key typed after it: Y takes the time zone's offset, any other key keeps the one given. Returns
// the offset in force.
float confirmUtcOffset(ConsoleServices& console, float utcOffsetHundreds);

}  // namespace logvane
