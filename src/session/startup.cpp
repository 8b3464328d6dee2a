/*
 * Takes a run from the title screen to settings it can work with: the log's name, the name of its
 * state file, the UTC offset in hundredths of hours and the lock on the log. The command line
 * settles name and offset when its number of words fits; otherwise its words are handed to the
 * prompts. runStartup then tests the folder, the kind of the files, their presence, the lock and
 * the printer path, in that order. A failed test goes to refuseStart, which throws ProgramExit, so
 * the code after it can rely on the test. confirmUtcOffset runs later, on the offset these
 * settings carry.
 */
#include "session/startup.h"

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "console/line_editor.h"
#include "console/messages.h"
#include "contest/log_model.h"
#include "screen/clock.h"
#include "storage/file_system.h"
#include "storage/log_lock.h"

namespace logvane {
namespace {

// Bytes of code page 437, one char to a cell, so std::string(68, ...) can repeat them; UTF-8 forms
// would not fit in a char.
constexpr char kBoxTopLeft = '\xDA', kBoxTopRight = '\xBF', kBoxBottomLeft = '\xC0',
               kBoxBottomRight = '\xD9', kBoxHorizontal = '\xC4', kBoxVertical = '\xB3',
               kFullBlock = '\xDB';

// A name without a dot comes back whole, since substr accepts npos as a length. ".LOG" gives an
// empty name, which the prompt's loop asks for again.
std::string cutAtDot(const std::string& name) { return name.substr(0, name.find('.')); }

// Hundredths of hours of a whole number of minutes: 330 minutes are 550.
long hundredsOf(int minutes) { return std::lround(minutes * 100.0 / 60.0); }

}  // namespace

// Words past the limit are dropped, not joined to the last one: "A B C D" with limit 3 gives A, B
// and C. Blank text gives an empty vector.
std::vector<std::string> splitCommandLine(std::string_view text, std::size_t limit) {
    std::vector<std::string> words;
    bool open = false;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            open = false;
            continue;
        }
        if (!open) {
            // Tested where a new word begins, so the last word allowed is still read to its end.
            if (words.size() >= limit) break;
            words.emplace_back();
            open = true;
        }
        words.back().push_back(c);
    }
    return words;
}

// Reads as far as the text looks like a number and ignores the rest: "-3.5" gives -350, "5:30"
// gives 500. The result is hundredths of hours, as from hundredsOf.
float offsetHundreds(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    double sign = 1;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') sign = -1;
        ++i;
    }
    double value = 0;
    // Set by a digit on either side of the point, so ".5" counts and gives 50, while a lone sign
    // or point gives 0.
    bool any = false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        any = true;
    }
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
            value += (text[i] - '0') * scale;
            scale /= 10;
            any = true;
        }
    }
    if (!any) return 0;
    return static_cast<float>(sign * value * 100.0);
}

void showTitleScreen(ConsoleServices& console) {
    console.clearScreen();
    console.locate(1, 1);
    console.setColor(15, 0);
    // The one-character std::string makes this a concatenation; a literal plus a char would move
    // the pointer instead.
    console.writeLine("     " + std::string(1, kBoxTopLeft) + std::string(68, kBoxHorizontal) +
                      kBoxTopRight);
    // With the top on row 1, these sides fill rows 2 to 22 and the bottom takes row 23, which
    // leaves row 24 to the key prompt.
    for (int i = 0; i < 21; ++i)
        console.writeLine("     " + std::string(1, kBoxVertical) + std::string(68, ' ') +
                          kBoxVertical);
    console.writeLine("     " + std::string(1, kBoxBottomLeft) + std::string(68, kBoxHorizontal) +
                      kBoxBottomRight);
    struct Line {
        int row;
        int colour;
        const char* text;
    };
    static constexpr Line lines[] = {{3, 7, "L o g v a n e"},
                                     {5, 7, "A REAL TIME CONTEST LOGGING"},
                                     {6, 7, "PROGRAM FOR THE IBM PC AND COMPATIBLES"},
                                     {8, 15, "ARRL Sweepstakes"},
                                     {12, 7, "Version 2.0"}};
    for (const Line& line : lines) {
        console.setColor(line.colour, 0);
        console.locate(line.row, 1);
        printCentred(console, line.text);
    }
    console.setColor(7, 0);
    waitAnyKey(console);
    console.clearScreen();
}

void waitAnyKey(ConsoleServices& console) {
    console.locate(24, 1);
    console.write("Press any key to continue...");
    console.waitKey();
}

// The end is an exception rather than exit(), so unwinding destroys the callers' locals, among
// them runStartup's settings with a lock already taken.
void exitAfterKey(ConsoleServices& console, int status) {
    // Any key ends it with its own status, Ctrl-C too.
    console.setCtrlCEndsProgram(false);
    console.write("Press any key to return to DOS... ");
    console.write(std::string(1, kFullBlock));
    console.waitKey();
    throw ProgramExit{status};
}

namespace {

// The limit is one more than the two words a start can use, so a surplus word shows in the count
// and brings up the prompts instead of passing unnoticed. The npos test matters because substr
// throws when it starts beyond the end.
std::vector<std::string> commandLineWords(std::string_view commandLineText) {
    std::size_t first = commandLineText.find_first_not_of(" \t");
    std::string text = upperCased(first == std::string_view::npos ? std::string_view{}
                                                                  : commandLineText.substr(first));
    return splitCommandLine(text, 3);
}

// The refusal's screen: the reason on row 23 with the alert, then the key and the end.
[[noreturn]] void refuseStart(ConsoleServices& console, const std::string& reason) {
    console.locate(23, 1);
    console.beep();
    console.writeLine(reason);
    exitAfterKey(console, 1);
}

}  // namespace

std::optional<std::string> commandLineLogName(std::string_view commandLineText) {
    std::vector<std::string> words = commandLineWords(commandLineText);
    // Exactly a name and an offset are accepted; one word or three give no name.
    if (words.size() != 2) return std::nullopt;
    return words[0];
}

std::optional<std::string> logFolderProblem(FileSystem& files, const std::string& logName) {
    // "LOG" is tested in ".", "/LOG" in "/" and "/a/b/LOG" in "/a/b". The root needs its own case,
    // as cutting at slash 0 would leave an empty folder.
    const std::size_t slash = logName.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : logName.substr(0, slash);
    // "/." also refuses a path through a plain file (ENOTDIR), not only a missing folder.
    const int rc = files.access(folder + "/.", W_OK | X_OK);
    // A failure comes back as a negative errno, hence the changed sign for strerror below.
    if (rc == 0) return std::nullopt;
    std::string shown = folder;
    if (folder == ".") {
        std::error_code error;
        // The error_code form does not throw; if the current folder cannot be found, the message
        // keeps ".".
        const std::filesystem::path here = std::filesystem::current_path(error);
        if (!error) shown = here.string();
    }
    return "Cannot write the log in the folder " + shown + ": " + std::strerror(-rc);
}

StartupSettings runStartup(ConsoleServices& console, std::string_view commandLineText,
                           FileSystem& files, bool offsetFromSystem) {
    showTitleScreen(console);

    std::vector<std::string> words = commandLineWords(commandLineText);
    // Empty both when the system's offset is not wanted and when the console has none; either way
    // the offset must then be typed.
    const std::optional<int> systemMinutes =
        offsetFromSystem ? console.utcOffsetMinutes() : std::nullopt;
    // With the system's offset the name alone is complete, and a second word makes the line
    // incomplete, so the name is asked for.
    const bool complete = words.size() == (systemMinutes ? 1 : 2);
    // Makes words[0] and words[1] exist, empty where nothing was typed.
    words.resize(std::max<std::size_t>(words.size(), 2));
    std::string name = words[0];
    std::string offset = words[1];

    if (!complete) {
        // A name is required: the files are written under it.
        do {
            console.locate(18, 1);
            console.write("Enter filename for log (no extension!): ");
            editField(console, name, 10);
            // Cut before the blank test, so a name that is nothing but an extension is refused
            // too.
            name = cutAtDot(name);
            if (name.find_first_not_of(' ') == std::string::npos) {
                writeBlanks(console, 18, 1, 80);
                console.playTones(tones::kRefusedBackspace);
            }
        } while (name.find_first_not_of(' ') == std::string::npos);
        if (!systemMinutes) {
            console.locate(19, 1);
            console.write("Enter number of hours offset from UTC: ");
            editField(console, offset, 2);
        }
        writeBlanks(console, 18, 1, 80);
        writeBlanks(console, 19, 1, 80);
    }

    StartupSettings settings;
    settings.logName = name;
    settings.stateName = name + ".DAT";
    // Both sources end in one unit: 330 system minutes and a typed "5.5" are both 550.
    settings.utcOffsetHundreds =
        systemMinutes ? static_cast<float>(hundredsOf(*systemMinutes)) : offsetHundreds(offset);
    // Found now, before the set-up questions, not at the first commit of a typed contact.
    if (std::optional<std::string> problem = logFolderProblem(files, settings.logName))
        refuseStart(console, problem->substr(0, 80));
    // A FIFO or a device would hang the reading or never end it; a folder is no log.
    for (const std::string& path : {settings.logName, settings.stateName}) {
        if (std::optional<IoError> odd = refuseIfNotRegular(files, path))
            refuseStart(console,
                        "The file " + odd->file + " " + odd->reason + ". Returning to DOS.");
    }
    // Neither found is a new log and both found a resumed one. A log without its state file is
    // refused below; a state file alone goes on.
    settings.stateFound = files.canRead(settings.stateName);
    settings.logFound = files.canRead(settings.logName);

    if (settings.logFound && !settings.stateFound)
        refuseStart(console,
                    "The file " + settings.stateName + " cannot be found. Returning to DOS.");
    // Two programs appending to one log would mix their lines; a lock that cannot be taken
    // keeps no second one out, so the log is not opened then either.
    settings.lock = std::make_shared<LogLock>(files, settings.logName);
    if (settings.lock->busy())
        refuseStart(console, "The log " + settings.logName +
                                 " is open in another program. Returning to DOS.");
    // Neither busy nor held means the locking itself failed. The error is dereferenced untested,
    // so LogLock must have set one in this case.
    if (!settings.lock->held()) {
        const IoError& error = *settings.lock->error();
        refuseStart(console, ("Cannot lock the log with " + error.file + ": " + error.reason +
                              ". Returning to DOS.")
                                 .substr(0, 80));
    }
    // Printer lines sent to the log's own files would land among its contacts.
    if (const std::optional<std::string> printer = console.printer().chosenPath()) {
        for (const std::string& own : {settings.logName, settings.stateName})
            if (namesSameFile(files, *printer, own))
                refuseStart(console, ("--printer " + *printer + " is the file " + own +
                                      ". Returning to DOS.")
                                         .substr(0, 80));
    }
    return settings;
}

// Gives 550 as "+5.5", -350 as "-3.5" and 0 as "+0"; the gap goes between sign and number.
// Dividing the absolute value keeps a second minus out of the fraction.
std::string signedHours(long hundreds, std::string_view gap) {
    const long whole = std::labs(hundreds);
    std::string text = (hundreds < 0 ? "-" : "+") + std::string(gap) + std::to_string(whole / 100);
    if (const long fraction = whole % 100; fraction != 0) {
        // Adding 100 keeps the leading zero: 5 becomes "105", then "05", so 505 reads "+5.05" and
        // not "+5.5".
        std::string digits = std::to_string(100 + fraction).substr(1);
        // One zero at most can go, since a fraction of 0 never gets here: "50" becomes "5".
        if (digits.back() == '0') digits.pop_back();
        text += "." + digits;
    }
    return text;
}

// The offset is what is added to local time to get UTC, as the question words it. It comes back
// unchanged unless the system's differs and the answer is Y.
float confirmUtcOffset(ConsoleServices& console, float utcOffsetHundreds) {
    const std::optional<int> minutes = console.utcOffsetMinutes();
    if (!minutes) return utcOffsetHundreds;
    const long system = hundredsOf(*minutes);
    // Compared as whole hundredths, so float error raises no question: 320 system minutes round to
    // 533, as does a typed "5.33".
    const long given = std::lround(utcOffsetHundreds);
    if (given == system) return utcOffsetHundreds;
    const LocalDateTime now = console.localNow();
    std::string question = "UTC " +
                           clockTexts(now.hour, now.minute, static_cast<double>(system)).utc +
                           " = local " + signedHours(system, " ") + ", but " + signedHours(given) +
                           " gives " + clockTexts(now.hour, now.minute, utcOffsetHundreds).utc +
                           ". Use " + signedHours(system) + "? (Y/N)";
    // Only an offset typed far out of any zone's range leaves no room for the first words.
    if (question.size() <= 65) question = "System clock: " + question;
    // The answer is a key pressed after the question appeared; keys typed before it are kept
    // for the questions that follow.
    console.takeWaitingKeys();
    // Must live until the answer is read, so it is a named local and not a temporary.
    TypeAheadAside earlier(console);
    writeBlanks(console, 23, 1, 80);
    console.locate(23, 1);
    // 78 characters and a blank leave the cursor in column 80, still on the question's row.
    console.write(question.substr(0, 78) + " ");
    const Key answer = console.waitKey();
    writeBlanks(console, 23, 1, 80);
    // Any key but Y, Enter and Esc included, keeps the offset given.
    if (answer == Key::character('Y') || answer == Key::character('y'))
        return static_cast<float>(system);
    return utcOffsetHundreds;
}

}  // namespace logvane
