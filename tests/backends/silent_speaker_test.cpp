// A muted run: no tone sounds, but every refusal and error flashes the screen, so that none is
// invisible; the notices (the flash message, the quit question) stay quiet.
#include "console/backends/silent_speaker.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console_services.h"
#include "session/run_logvane.h"
#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::ManualClock;
using testing::RecordingPrinter;
using testing::ScriptedTerminal;
using testing::TempDir;

struct MutedRun {
    int flashes = 0;
    int status = -1;
};

MutedRun runMuted(const std::string& keys) {
    TempDir dir;
    ManualClock clock({2026, 11, 7, 21, 30, 0, 0});
    ScriptedTerminal terminal(clock, keys);
    SilentSpeaker speaker(&terminal);
    RecordingPrinter printer;
    ConsoleServices console(terminal, clock, speaker, printer);
    MutedRun run;
    run.status = runLogvane(console, "TEST 6");
    run.flashes = terminal.flashes;
    EXPECT_EQ(terminal.bells, 0);
    return run;
}

TEST(MutedRun, EachRefusalFlashesAndNoticesDoNot) {
    const std::string setUp =
        "x"
        "k9op<ret>b<ret>55<ret>il<ret>"
        "80m<ret>";
    const std::string quit = "<f10>y<ret>q";
    // A clean contest: F1's flash message and the quit question are notices.
    const MutedRun clean = runMuted(setUp + "k1abc<f1><wait 600> 1 a 11 ct<ret>y" + quit);
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.flashes, 0);
    // Three refusals: Backspace on an empty line, a band too short, a section not in the table.
    const MutedRun refused = runMuted(
        "x"
        "k9op<ret>b<ret>55<ret>il<ret>"
        "8<ret>80m<ret>" +
        std::string("<bs>1 a k1abc 11 xx<ret>y"
                    "ct<ret>") +
        quit);
    EXPECT_EQ(refused.status, 0);
    EXPECT_EQ(refused.flashes, 3);
}

TEST(MutedRun, TheStartUpRefusalsAlertFlashes) {
    TempDir dir;
    dir.write("TEST", "");
    ManualClock clock({2026, 11, 7, 21, 30, 0, 0});
    ScriptedTerminal terminal(clock, "xq");
    SilentSpeaker speaker(&terminal);
    RecordingPrinter printer;
    ConsoleServices console(terminal, clock, speaker, printer);
    EXPECT_EQ(runLogvane(console, "TEST 6"), 1);
    EXPECT_EQ(terminal.flashes, 1);
}

}  // namespace
}  // namespace logvane
