// The running figures in the real program: rows 26 to 29 of a 30-row terminal as contacts are
// logged, gone at 80 x 25 where Tab shows them in the last-five window, back when it grows.
//
//   logvane_figures_test LOGVANE

#include <iostream>
#include <string>

#include "operator_steps.h"
#include "pty_program.h"

using namespace logvane;

namespace {

void figuresOnATallTerminal(const std::string& binary) {
    TempFolder folder("logvane-figures");
    PtyProgram program({binary, "--mute", "TEST", "0"}, folder.path(), 30, 80);
    std::string why;
    long long serial = reachEntryLine(program, why);
    if (serial != 1) return expect(false, "the entry line: " + why, &program);
    expect(program.waitForRow(26, " Rate  last 10 min: 0/h  last 60 min: 0/h", kStepTimeout),
           "no rate on row 26 of a new log", &program);
    expect(program.waitForRow(27, " On 0:00 of 24:00  left 24:00", kStepTimeout),
           "no operating time on row 27", &program);

    ContactStream contacts(11);
    for (int i = 0; i < 2; ++i, ++serial)
        if (!enterContact(program, contacts.next(), why) || !confirmContact(program, serial, why))
            return expect(false, "a contact: " + why, &program);
    expect(program.waitForRow(26, " Rate  last 10 min: 12/h  last 60 min: 2/h", kStepTimeout),
           "the rate after two contacts", &program);
    expect(
        program.waitFor([&] { return program.screen().row(28).find(": 2") != std::string::npos; },
                        kStepTimeout),
        "the band of the two contacts does not count them", &program);

    // At 80 x 25 the figures are off the screen; Tab at the empty line shows them in the window.
    program.resize(25, 80);
    expect(program.waitFor([&] { return program.screen().rows() == 25; }, kStepTimeout),
           "the pty did not shrink");
    program.pump(Millis(500));  // a key typed ahead of the resize would meet the old size
    program.type("\t");
    expect(program.waitForRow(12, " Rate and Time ", kStepTimeout) &&
               program.waitForRow(7, "Rate  last 10 min: 12/h  last 60 min: 2/h", kStepTimeout),
           "Tab did not switch the window to the figures", &program);
    program.type("w");
    expect(program.waitForRow(12, " Last 5 Contacts ", kStepTimeout) &&
               program.waitForRow(14, "Rcvd: # W_", kStepTimeout),
           "a typed key did not bring the last five back", &program);

    // Grown again, the figures come back below the main screen without a key.
    program.resize(30, 80);
    expect(program.waitForRow(26, " Rate  last 10 min: 12/h  last 60 min: 2/h", kStepTimeout),
           "the figures did not come back at 80 x 30", &program);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: logvane_figures_test LOGVANE\n";
        return 2;
    }
    figuresOnATallTerminal(argv[1]);
    if (failureCount()) return 1;
    std::cout << "figures: ok\n";
    return 0;
}
