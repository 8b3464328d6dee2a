// The real program following hamlib's dummy radio behind a rigctld that this test starts on a
// free loopback port: a second client turns the dial, the program follows across bands, each
// contact keeps its frequency in DataFile.FRQ, and the radio going away and coming back costs
// the keyboard nothing. Without a radio the program maps none of the libraries it opens at
// their first call.
//
//   logvane_radio_test LOGVANE

#include <signal.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "operator_steps.h"
#include "pty_program.h"
#include "support/rigctld.h"

using namespace logvane;
using logvane::testing::Rigctld;

namespace {

// expect, and whether it held, for steps that later ones depend on.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool rowHas(const PtyProgram& program, int row, const std::string& text) {
    return program.screen().row(row).find(text) != std::string::npos;
}

// Row 1 from column 12, where the radio is shown.
std::string radioCells(const PtyProgram& program) { return program.screen().row(1).substr(11, 19); }

const std::string kF5 = "\x1b[15~";

// Which of the libraries opened at their first call the program has mapped.
std::string lazyLibrariesMapped(const PtyProgram& program) {
    const std::string maps = fileText("/proc/" + std::to_string(program.pid()) + "/maps");
    std::string mapped;
    for (const char* name : {"libhamlib", "libnats", "libcurl", "libsndfile", "libasound"})
        if (maps.find(std::string("/") + name) != std::string::npos)
            mapped += std::string(" ") + name;
    return mapped;
}

// A run without a radio, a network, recordings or sound opens none of their libraries.
void nothingOpenedUnused(const std::string& binary) {
    TempFolder folder("logvane-no-radio");
    PtyProgram program({binary, "--mute", "TEST", "0"}, folder.path());
    std::string why;
    if (reachEntryLine(program, why) != 1) return expect(false, "no radio: " + why, &program);
    const std::string mapped = lazyLibrariesMapped(program);
    expect(mapped.empty(), "without a radio the program mapped" + mapped, &program);
}

#if defined(LOGVANE_HAMLIB_SONAME)
// hamlib missing from the computer: asked for a radio, the start says which library it could
// not load, on the plain screen, and ends instead of showing a radio that never answers.
void refusedWithoutHamlib(const std::string& binary) {
    TempFolder folder("logvane-no-hamlib");
    // A file by the library's name that is no library, found first through LD_LIBRARY_PATH.
    std::ofstream(folder.path() + "/" LOGVANE_HAMLIB_SONAME) << "not a library\n";
    PtyProgram program({binary, "--mute", "--rig-port", "127.0.0.1:9", "TEST", "0"}, folder.path(),
                       25, 80, {"LD_LIBRARY_PATH=" + folder.path()});
    const std::optional<int> status = program.waitExit(kStepTimeout);
    expect(status && shellStatus(*status) == 2, "without hamlib the start did not end with 2",
           &program);
    std::string screen = program.screen().text();
    std::erase(screen, '\n');
    expect(screen.find("the radio needs hamlib: cannot load " LOGVANE_HAMLIB_SONAME) !=
               std::string::npos,
           "without hamlib the start did not name the library", &program);
}
#endif

bool logContact(PtyProgram& program, const std::string& typed, long long serial) {
    std::string why;
    program.type(typed + "\r");
    if (!program.waitForRow(14, "(Y/N) _", kStepTimeout))
        return held(false, "no confirmation for " + typed, &program);
    return held(confirmContact(program, serial, why), why, &program);
}

void followTheDummyRadio(const std::string& binary) {
    Rigctld rigctld;
    expect(rigctld.command("F 14025000") && rigctld.command("M CW 500"), "rigctl could not tune");
    TempFolder folder("logvane-radio");
    // The offset 5 is the zone's (US Eastern in winter), so nothing questions it.
    PtyProgram program({binary, "--mute", "--rig-port", rigctld.address(), "TEST", "5"},
                       folder.path(), 25, 80, {"TZ=EST5"});
    if (!program.waitForRow(24, "Press any key to continue...", kStepTimeout))
        return expect(false, "no title screen", &program);
    program.type("x");
    for (const char* answer : {"k9op\r", "b\r", "55\r", "il\r"}) {
        program.pump(Millis(100));
        program.type(answer);
    }
    // The band question offers the radio's band, typed in its field.
    if (!held(program.waitFor(
                  [&] {
                      return rowHas(program, 22, "Initial Band") && rowHas(program, 22, "   20M_");
                  },
                  kStepTimeout),
              "the band question does not offer 20M", &program))
        return;
    program.type("\r");
    if (!held(program.waitForRow(14, "Rcvd: # _", kStepTimeout), "no entry line", &program)) return;
    expect(
        program.waitFor([&] { return radioCells(program) == "14025.0 CW         "; }, kStepTimeout),
        "row 1 does not show 14025.0 CW", &program);
    expect(rowHas(program, 11, "20M"), "the panel does not show 20M", &program);
    expect(lazyLibrariesMapped(program) == " libhamlib",
           "with a radio the program mapped" + lazyLibrariesMapped(program) +
               " instead of libhamlib alone",
           &program);

    // Another client turns the dial to 40 m: the screen follows, with the band change.
    expect(rigctld.command("F 7025000"), "rigctl could not move the radio");
    expect(
        program.waitFor([&] { return radioCells(program).starts_with("7025.0 CW"); }, Millis(3000)),
        "row 1 did not follow the radio to 7025.0", &program);
    expect(program.waitForRow(13, "Active Band is now 40M", Millis(3000)),
           "no band change message for 40M", &program);
    expect(program.waitForRow(11, "40M", Millis(3000)), "the panel did not change to 40M",
           &program);
    if (!logContact(program, "123 a k1abc 72 ct", 1)) return;
    expect(fileText(folder.path() + "/TEST").starts_with("*7    +"),
           "the contact after the move has no *7 band mark");
    expect(fileText(folder.path() + "/TEST.FRQ") == "0001,7025000,CW\r\n",
           "the frequency file does not hold 0001,7025000,CW");

    // While the radio answers on a contest band the band is the radio's: F5 is refused.
    program.type(kF5);
    expect(program.waitForRow(13, "The band follows the radio (7025.0 kHz): change it there.",
                              kStepTimeout),
           "F5 was not refused while the radio is on 40 m", &program);
    expect(program.waitFor([&] { return !rowHas(program, 13, "The band follows"); }, Millis(3000)),
           "the refusal did not go away", &program);
    expect(rowHas(program, 11, "40M"), "F5 changed the band of a radio on 40 m", &program);

    // 145 MHz is no contest band: shown, and nothing else changes.
    expect(rigctld.command("F 145000000"), "rigctl could not move the radio");
    expect(program.waitFor([&] { return radioCells(program).starts_with("145000.0 CW"); },
                           Millis(3000)),
           "row 1 did not show 145000.0", &program);
    program.pump(Millis(500));
    expect(rowHas(program, 11, "40M") && !rowHas(program, 13, "Active Band"),
           "145 MHz changed the band", &program);

    // The radio goes away: said within 3 s, and typing goes on as before.
    rigctld.stop();
    expect(
        program.waitFor([&] { return radioCells(program).starts_with("no radio"); }, Millis(3000)),
        "no \"no radio\" within 3 s of rigctld ending", &program);
    // Without a radio F5 changes the band as it always did.
    program.type(kF5);
    expect(program.waitForRow(13, "Active Band is now 20M", kStepTimeout),
           "F5 did not change the band without a radio", &program);
    logContact(program, "124 a w1aw 22 ema", 2);
    expect(fileText(folder.path() + "/TEST.FRQ") == "0001,7025000,CW\r\n",
           "a contact without a radio got a frequency");

    // Back again (the dummy starts at 145 MHz): found within a reconnect period or two.
    rigctld.start();
    expect(program.waitFor([&] { return radioCells(program).starts_with("145000.0 FM"); },
                           Millis(12000)),
           "the program did not reconnect to rigctld", &program);

    program.type(kF10);
    if (program.waitForRow(13, "Are you SURE???", kStepTimeout)) program.type("y\r");
    expect(program.waitForRow(15, "Data saved in file:", kStepTimeout), "no summary", &program);
    program.type("q");
    const std::optional<int> status = program.waitExit(kStepTimeout);
    expect(status && shellStatus(*status) == 0, "the quit did not end the program with 0",
           &program);
    expect(fileText(folder.path() + "/TEST.FRQ") == "0001,7025000,CW\r\n",
           "the quit did not keep the frequency file");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: logvane_radio_test LOGVANE\n";
        return 2;
    }
    if (!Rigctld::available()) {
        std::cout << "radio: rigctld or rigctl missing; skipped\n";
        return 77;
    }
    // A build without hamlib refuses the radio options before it touches the terminal.
    const std::string probe =
        std::string(argv[1]) + " --rig --no-config </dev/null >/dev/null 2>&1";
    if (WEXITSTATUS(std::system(probe.c_str())) == 2) {
        std::cout << "radio: the program was built without radio support; skipped\n";
        return 77;
    }
    nothingOpenedUnused(argv[1]);
#if defined(LOGVANE_HAMLIB_SONAME)
    refusedWithoutHamlib(argv[1]);
#endif
    followTheDummyRadio(argv[1]);
    if (failureCount()) return 1;
    std::cout << "radio: ok\n";
    return 0;
}
