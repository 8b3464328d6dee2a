// A contest at the real program under a pseudo-terminal with a real cwdaemon keying the null
// device: CQ, the exchange with each contact's serial, TU after each commit, and Esc aborting;
// every datagram is seen on its way through a relay. Skips (77) without cwdaemon.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "../support/cwdaemon.h"
#include "operator_steps.h"
#include "pty_program.h"

using namespace logvane;

namespace {

const std::string kF2 = "\x1bOQ", kF4 = "\x1bOS", kEsc = "\x1b";

bool transmitting(const PtyProgram& program) {
    return program.screen().row(1).substr(55, 2) == "TX";
}

// Waits until the message on the air has been keyed (the daemon's echo put TX out).
bool keyed(PtyProgram& program) {
    program.waitFor([&] { return transmitting(program); }, Millis(2000));
    return program.waitFor([&] { return !transmitting(program); }, Millis(20000));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: logvane_sending_contest_test LOGVANE\n";
        return 2;
    }
    if (!testing::haveCwdaemon()) {
        std::cout << "skipped: cwdaemon is not installed\n";
        return 77;
    }
    testing::Daemon daemon;
    if (!daemon.ready()) {
        std::cerr << "cwdaemon did not answer\n";
        return 1;
    }
    testing::Relay relay(daemon.port());
    TempFolder folder("logvane-sending");
    std::ofstream(folder.path() + "/logvane.toml")
        << "[keyer]\nkind = \"cwdaemon\"\naddress = \"" << relay.address()
        << "\"\nwpm = 50\nafter_commit = \"TU {mycall}\"\n";
    PtyProgram program({argv[1], "--mute", "TEST", "0"}, folder.path());
    std::string why;
    long long serial = reachEntryLine(program, why);
    expect(serial == 1, "entry line: " + why, &program);
    if (serial != 1) return 1;

    const std::vector<std::string> calls = {"K1ABC", "W1AW", "N0AX"};
    std::vector<std::string> wanted = {
        "\x1b"
        "250"};
    int echo = 0;
    // Each message goes out behind the echo request that the daemon ties to it.
    auto message = [&](const std::string& text) {
        wanted.push_back("\x1bh" + std::to_string(++echo));
        wanted.push_back(text);
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        program.type(kF2);
        expect(keyed(program), "CQ keyed", &program);
        message("CQ SS K9OP K9OP SS");
        if (i == 1) {
            // Esc stops a message and leaves the line being typed as it was.
            program.type(kF2);
            program.waitFor([&] { return transmitting(program); }, Millis(2000));
            program.type(kEsc);
            expect(program.waitFor([&] { return !transmitting(program); }, Millis(2000)),
                   "Esc put TX out", &program);
            message("CQ SS K9OP K9OP SS");
            wanted.push_back(
                "\x1b"
                "4");
        }
        program.type(calls[i]);
        program.type(kF4);
        expect(keyed(program), "exchange keyed", &program);
        message(calls[i] + " " + std::to_string(serial) + " B K9OP 55 IL");
        program.type(" 12" + std::to_string(i) + " a 72 ct\r");
        expect(program.waitForRow(14, "(Y/N)", kStepTimeout), "confirmation", &program);
        expect(confirmContact(program, serial, why), "commit: " + why, &program);
        ++serial;
        expect(keyed(program), "TU keyed", &program);
        message("TU K9OP");
    }
    const std::vector<std::string> sent = relay.sent();
    expect(sent == wanted, "the datagrams sent were not those of the contest");
    if (sent != wanted)
        for (const std::string& d : sent) std::cerr << "  sent: " << d.substr(d[0] == 27) << "\n";
    // A hundred message keys in one burst, far faster than messages end: TX ends on the echo of
    // the last message, and no false "no answer" shows.
    std::string burst;
    for (int i = 0; i < 50; ++i) burst += kF2 + kF4;
    program.type(burst + kF2);
    expect(keyed(program), "the last of a burst keyed", &program);
    const std::vector<std::string> afterBurst = relay.sent();
    expect(afterBurst.size() >= 2 && afterBurst.back() == "CQ SS K9OP K9OP SS" &&
               afterBurst[afterBurst.size() - 2].rfind("\x1bh", 0) == 0,
           "the burst ended with its last message behind its echo request");
    const std::vector<std::string> answers = relay.answers();
    expect(!answers.empty() && afterBurst.size() >= 2 &&
               answers.back() == afterBurst[afterBurst.size() - 2].substr(1) + "\r\n",
           "TX ended on the echo of the last message");
    expect(program.screen().row(13).find("no answer") == std::string::npos,
           "no false \"no answer\" after the burst", &program);
    program.type(kF10);
    program.waitForRow(13, "(Y/N)", kStepTimeout);
    program.type("y\r");
    program.waitForRow(25, "Press any key", kStepTimeout);
    program.type("x");
    program.waitExit(kStepTimeout);
    std::cout << calls.size() << " contacts sent and logged, " << sent.size()
              << " datagrams; a burst of 101 message keys took "
              << relay.sent().size() - sent.size() << "\n";
    return failureCount() == 0 ? 0 : 1;
}
