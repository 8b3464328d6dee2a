// The real program: options, then the real platform around runLogvane.

#include <csignal>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "console/backends/alsa_speaker.h"
#include "console/backends/curses_terminal.h"
#include "console/backends/hamlib_radio.h"
#include "console/backends/line_printer.h"
#include "console/backends/silent_speaker.h"
#include "console/backends/system_clock.h"
#include "console/console_services.h"
#include "session/config.h"
#include "session/options.h"
#include "session/run_logvane.h"

using namespace logvane;

int main(int argc, char** argv) {
    CommandLine commandLine = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (commandLine.error.empty() && !commandLine.help && !commandLine.version)
        commandLine = withConfig(std::move(commandLine), config::placesFromEnvironment());
    if (!commandLine.error.empty()) {
        std::cerr << commandLine.error << '\n';
        return 2;
    }
    if (commandLine.help) {
        std::cout << helpText();
        return 0;
    }
    if (commandLine.version) {
        std::cout << versionText() << '\n';
        return 0;
    }
    if (commandLine.radio.enabled && !radioSupportBuilt()) {
        std::cerr << "logvane: this build has no radio support (hamlib was missing when it was "
                     "built); start it without the --rig options\n";
        return 2;
    }

    // Every way out of this block destroys the terminal first, so messages land on a
    // restored screen.
    std::string failure;
    int status = 1;
    try {
        CursesTerminal terminal;
        SystemClock clock;
        std::unique_ptr<Speaker> speaker;
        if (commandLine.mute)
            speaker = std::make_unique<SilentSpeaker>();
        else
            speaker = std::make_unique<AlsaSpeaker>(terminal);
        LinePrinter printer(commandLine.printerPath);
        ConsoleServices console(terminal, clock, *speaker, printer);
        RunOptions run = commandLine.run;
        std::unique_ptr<HamlibRadio> radio;
        if (commandLine.radio.enabled) {
            radio = std::make_unique<HamlibRadio>(HamlibRadio::Settings{
                commandLine.radio.model, commandLine.radio.portOrDefault(),
                commandLine.radio.speed});
            run.radio = radio.get();
        }
        status = runLogvane(console, commandLine.words, run);
    } catch (const TerminalClosed& closed) {
        const char* name = sigabbrev_np(closed.signal);
        failure = std::string("logvane: ended by SIG") + (name ? name : "?") +
                  "; every committed contact is on disk";
        status = 128 + closed.signal;
    } catch (const std::exception& e) {
        failure = std::string("logvane: ") + e.what();
        status = 1;
    } catch (...) {
        failure = "logvane: ended by an unexpected failure";
        status = 1;
    }
    if (!failure.empty()) std::cerr << failure << '\n';
    return status;
}
