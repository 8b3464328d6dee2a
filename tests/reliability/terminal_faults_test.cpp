// The terminal around the real program during an entry: SIGHUP, SIGTERM and a closed terminal
// end it without losing a committed contact and leave the terminal as it was; every other
// signal that ends a process does so by that same signal, the terminal given back first; a
// terminal made too small shows the notice, and made big enough again gets the whole screen
// back.
//
//   logvane_terminal_faults_test LOGVANE

#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "contest_files.h"
#include "operator_steps.h"
#include "pty_program.h"

using namespace logvane;

namespace {

// The settings a new terminal starts with, to compare the program's leftovers against.
termios freshSettings() {
    int master = -1, slave = -1;
    termios t{};
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
        tcgetattr(master, &t);
        close(master);
        close(slave);
    }
    return t;
}

bool sameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN] &&
           a.c_cc[VTIME] == b.c_cc[VTIME] && a.c_cc[VINTR] == b.c_cc[VINTR] &&
           a.c_cc[VERASE] == b.c_cc[VERASE];
}

// A new log with two committed contacts and a third half typed.
bool midEntry(PtyProgram& program, std::string& why) {
    long long serial = reachEntryLine(program, why);
    if (serial != 1) return false;
    ContactStream contacts(7);
    for (int i = 0; i < 2; ++i, ++serial)
        if (!enterContact(program, contacts.next(), why) || !confirmContact(program, serial, why))
            return false;
    program.type("12 a w1aw");
    return program.waitForRow(14, "Rcvd: # 12 A W1AW", kStepTimeout) ||
           (why = "the half exchange did not show", false);
}

void expectTwoContactsKept(const std::string& folder, const std::string& how) {
    const LogFileContents log = readLogFile(folder + "/TEST");
    expect(log.fault.empty() && log.lines.size() == 2,
           how + ": the log does not hold the two committed contacts whole");
    const std::optional<Counts> state = readStateCounts(folder + "/TEST.DAT");
    expect(state && *state == recount(log.contacts, 2),
           how + ": the state file " + describe(state) + " does not count them");
}

void expectTerminalGivenBack(const PtyProgram& program, const std::string& name) {
    expect(sameSettings(program.settings(), freshSettings()),
           name + " left the terminal out of its normal mode");
    expect(!program.screen().alternateScreen(),
           name + " left the terminal in the program's screen");
}

void endingSignal(const std::string& binary, int number, const char* name) {
    TempFolder folder("logvane-signal");
    PtyProgram program({binary, "--mute", "TEST", "0"}, folder.path());
    std::string why;
    if (!midEntry(program, why)) return expect(false, std::string(name) + ": " + why, &program);
    // Proves the comparison below can fail: while it runs, the program has the keys raw.
    expect(!sameSettings(program.settings(), freshSettings()),
           std::string(name) + ": the terminal was never out of its normal mode");
    program.signal(number);
    const std::optional<int> status = program.waitExit(kStepTimeout);
    expect(status && shellStatus(*status) == 128 + number,
           std::string(name) + " did not end the program with status 128 + its number", &program);
    expectTerminalGivenBack(program, name);
    expectTwoContactsKept(folder.path(), name);
}

// A signal that ends the program at once, wherever it is: the terminal is restored, the
// program ends by that signal (not an exit status of its own), and the contacts stay.
void fatalSignal(const std::string& binary, int number, const char* name) {
    TempFolder folder("logvane-fatal");
    // A sanitizer build would report these signals itself instead of letting the program's
    // handler see them; the program is tested as it runs without one.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string options = std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") +
                                ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0";
    PtyProgram program({binary, "--mute", "TEST", "0"}, folder.path(), 25, 80, {options});
    std::string why;
    if (!midEntry(program, why)) return expect(false, std::string(name) + ": " + why, &program);
    program.signal(number);
    const std::optional<int> status = program.waitExit(kStepTimeout);
    expect(status && WIFSIGNALED(*status) && WTERMSIG(*status) == number,
           std::string(name) + " did not end the program by that signal", &program);
    expectTerminalGivenBack(program, name);
    expectTwoContactsKept(folder.path(), name);
}

void closedTerminal(const std::string& binary) {
    TempFolder folder("logvane-hangup");
    PtyProgram program({binary, "--mute", "TEST", "0"}, folder.path());
    std::string why;
    if (!midEntry(program, why)) return expect(false, "hang-up: " + why, &program);
    program.hangUp();
    const std::optional<int> status = program.waitExit(kStepTimeout);
    expect(status && shellStatus(*status) == 128 + SIGHUP,
           "closing the terminal did not end the program by SIGHUP");
    expectTwoContactsKept(folder.path(), "closed terminal");
}

// Rows 2 to 25 whole, and row 1 without the clock, which may tick meanwhile.
std::string steadyText(const VtScreen& screen) {
    std::string text = screen.row(1).substr(0, 50);
    for (int r = 2; r <= screen.rows(); ++r) text += "\n" + screen.row(r);
    return text;
}

void resize(const std::string& binary) {
    TempFolder folder("logvane-resize");
    PtyProgram program({binary, "--mute", "TEST", "0"}, folder.path());
    std::string why;
    if (!midEntry(program, why)) return expect(false, "resize: " + why, &program);
    const std::string before = steadyText(program.screen());
    program.resize(20, 70);
    expect(
        program.waitForRow(1, "Logvane needs a terminal of at least 80 x 24; this one is 70 x 20",
                           kStepTimeout),
        "no notice at 70 x 20", &program);
    // Unseen, no key may act: each is refused with the bell, the quit among them.
    const int bellsBefore = program.screen().bells();
    program.type(" 05 ct\r");
    program.type("\x1b[21~y\r");  // F10, y, Enter
    expect(
        program.waitFor([&] { return program.screen().bells() >= bellsBefore + 10; }, kStepTimeout),
        "keys typed under the notice did not each ring the bell", &program);
    program.resize(25, 80);
    expect(program.waitFor([&] { return steadyText(program.screen()) == before; }, kStepTimeout),
           "the screen at 80 x 25 again is not the one before", &program);
    // The half exchange survived too: finishing it commits the third contact.
    program.type(" 05 ct\r");
    expect(program.waitForRow(14, "Rcvd: # 12 A W1AW 05 CT  (Y/N) _", kStepTimeout),
           "the exchange typed before the resize is not complete", &program);
    expect(confirmContact(program, 3, why), "after the resize: " + why, &program);
}

// 80 x 24, most terminals' default: the legend on row 24 instead of the bar, the rest in place.
void shortTerminal(const std::string& binary) {
    TempFolder folder("logvane-short");
    PtyProgram tall({binary, "--mute", "TEST", "0"}, folder.path());
    std::string why;
    if (!midEntry(tall, why)) return expect(false, "80 x 25: " + why, &tall);
    const std::string legend =
        "F1=Check for Dupe   F3=Printer Log  F5=Change Band   F7=Re-Enter Xchg   F10=Quit";
    const std::string screenAt25 = steadyText(tall.screen());
    auto rowsAbove24 = [&] {
        std::string text = tall.screen().row(1).substr(0, 50);
        for (int r = 2; r <= 23; ++r) text += "\n" + tall.screen().row(r);
        return text;
    };
    const std::string above24 = rowsAbove24();
    tall.resize(24, 80);
    expect(tall.waitForRow(24, legend, kStepTimeout), "no legend on row 24 at 80 x 24", &tall);
    expect(rowsAbove24() == above24, "rows 1 to 23 moved at 80 x 24", &tall);
    expect(tall.screen().row(1).find("needs a terminal") == std::string::npos,
           "80 x 24 was refused", &tall);
    tall.resize(25, 80);
    expect(tall.waitFor([&] { return steadyText(tall.screen()) == screenAt25; }, kStepTimeout),
           "the bar and the legend did not come back at 80 x 25", &tall);

    // Started at 80 x 24, the whole contest runs there.
    TempFolder other("logvane-short-start");
    PtyProgram program({binary, "--mute", "TEST", "0"}, other.path(), 24, 80);
    if (!midEntry(program, why)) return expect(false, "started at 80 x 24: " + why, &program);
    expect(program.screen().row(24) == legend, "started at 80 x 24: no legend on row 24", &program);
}

// Muted, a refusal is not silent and invisible: the screen flashes, no bell rings.
void mutedRefusal(const std::string& binary) {
    TempFolder folder("logvane-muted");
    PtyProgram program({binary, "--mute", "TEST", "0"}, folder.path());
    expect(program.waitForRow(24, "Press any key to continue...", kStepTimeout), "no title",
           &program);
    program.type(" ");
    expect(program.waitForRow(18, "Station Call Sign", kStepTimeout), "no set-up question",
           &program);
    program.type("\x7f");  // Backspace on an empty answer: refused
    expect(program.waitFor([&] { return program.screen().flashes() >= 1; }, kStepTimeout),
           "a muted refusal did not flash the screen", &program);
    expect(program.screen().bells() == 0, "a muted refusal rang the bell", &program);
}

// With a TERM whose database does not match the terminal (a vt100 has no Home key), a key's
// escape sequence is dropped whole with the bell and never typed into the line; a lone Esc is
// still Esc.
void unknownSequences(const std::string& binary) {
    TempFolder folder("logvane-sequences");
    PtyProgram program({binary, "--mute", "TEST", "0"}, folder.path(), 25, 80, {"TERM=vt100"});
    std::string why;
    if (reachEntryLine(program, why) != 1)
        return expect(false, "unknown sequences: " + why, &program);
    program.type("w1aw");
    expect(program.waitForRow(14, "Rcvd: # W1AW_", kStepTimeout), "W1AW not typed", &program);
    const int bellsBefore = program.screen().bells();
    program.type("\x1b[1~");     // Home, as xterm sends it
    program.type("\x1b[1;5H");   // Ctrl-Home
    program.type("\x1bOH");      // Home in application mode
    program.type("\x1b[24;2~");  // Shift-F12
    expect(
        program.waitFor([&] { return program.screen().bells() >= bellsBefore + 4; }, kStepTimeout),
        "the unknown sequences did not each ring the bell", &program);
    program.type(" 1 a 72 ct");
    expect(program.waitForRow(14, "Rcvd: # W1AW 1 A 72 CT_", kStepTimeout),
           "an unknown sequence was typed into the line", &program);
    program.type("\x1b");
    expect(program.waitForRow(14, "Rcvd: # _  ", kStepTimeout), "a lone Esc did not end the line",
           &program);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: logvane_terminal_faults_test LOGVANE\n";
        return 2;
    }
    const std::string binary = argv[1];
    endingSignal(binary, SIGHUP, "SIGHUP");
    endingSignal(binary, SIGTERM, "SIGTERM");
    // No core files from the signals that would write one.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const std::pair<int, const char*> fatal[] = {
        {SIGQUIT, "SIGQUIT"}, {SIGABRT, "SIGABRT"}, {SIGSEGV, "SIGSEGV"},
        {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},   {SIGUSR1, "SIGUSR1"},
        {SIGUSR2, "SIGUSR2"}, {SIGALRM, "SIGALRM"}, {SIGPIPE, "SIGPIPE"}};
    for (const auto& [number, name] : fatal) fatalSignal(binary, number, name);
    closedTerminal(binary);
    resize(binary);
    shortTerminal(binary);
    mutedRefusal(binary);
    unknownSequences(binary);
    if (failureCount()) return 1;
    std::cout << "terminal faults: ok\n";
    return 0;
}
