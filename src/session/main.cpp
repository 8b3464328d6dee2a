// The real program: options, then the real platform around runLogvane.

#include <cctype>
#include <clocale>
#include <csignal>
#include <cstring>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "console/backends/alsa_speaker.h"
#include "console/backends/curl_score_poster.h"
#include "console/backends/curses_terminal.h"
#include "console/backends/cwdaemon_keyer.h"
#include "console/backends/hamlib_radio.h"
#include "console/backends/lazy_library.h"
#include "console/backends/line_printer.h"
#include "console/backends/nats_network.h"
#include "console/backends/radio_keyer.h"
#include "console/backends/silent_speaker.h"
#include "console/backends/system_clock.h"
#include "console/backends/voice_keyer.h"
#include "console/console_services.h"
#include "console/one_line.h"
#include "session/config.h"
#include "session/log_rules.h"
#include "session/options.h"
#include "session/run_logvane.h"
#include "session/startup.h"
#include "storage/call_history_file.h"
#include "storage/file_system.h"

using namespace logvane;

namespace {

// The keyer the settings ask for; nullptr for none. Throws with the reason when it cannot be
// had (an address that names no host, a recording that cannot be read, no radio to key).
// The radio, when there is one, keys the radio keyer and switches the voice keyer's PTT.
std::unique_ptr<Keyer> makeKeyer(const KeyerSettings& settings, Radio* radio) {
    if (settings.kind == "cwdaemon") return std::make_unique<CwdaemonKeyer>(settings.address);
    if (settings.kind == "voice") {
        std::function<void(bool)> ptt;
        if (radio)
            ptt = [radio](bool on) { radio->request({RadioRequestKind::SetPtt, {}, on ? 1 : 0}); };
        return std::make_unique<VoiceKeyer>(settings.voice, settings.soundDevice, ptt);
    }
    if (settings.kind == "radio") {
        if (!radio)
            throw std::runtime_error(
                "keyer: kind \"radio\" keys through the radio: give one with the --rig options "
                "or a [radio] table");
        return std::make_unique<RadioKeyer>(*radio);
    }
    return nullptr;
}

int runProgram(int argc, char** argv) {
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
    // The libraries of what was asked for are opened now, so that one missing from this
    // computer is said on a plain screen instead of as a silent radio or network later.
    if (commandLine.radio.enabled) {
        if (const std::string problem = radioLibraryProblem(); !problem.empty()) {
            std::cerr << "logvane: the radio needs hamlib: " << problem
                      << "; install it or start without the --rig options\n";
            return 2;
        }
    }

    if (commandLine.network.enabled && !networkSupportBuilt()) {
        std::cerr << "logvane: this build has no network support (the NATS client library was "
                     "missing when it was built); start it without a [network] table\n";
        return 2;
    }
    if (commandLine.network.enabled) {
        if (const std::string problem = networkLibraryProblem(); !problem.empty()) {
            std::cerr << "logvane: the station network needs the NATS client: " << problem
                      << "; install it or start without a [network] table\n";
            return 2;
        }
    }

    if (commandLine.scorePost.enabled) {
        if (const std::string problem = scorePostLibraryProblem(); !problem.empty()) {
            std::cerr << "logvane: the live score needs libcurl: " << problem
                      << "; install it or start without a [score_post] table\n";
            return 2;
        }
    }
    if (commandLine.scorePost.enabled && !CurlScorePoster::available()) {
        std::cerr << "logvane: this build cannot post the score (libcurl was missing when it was "
                     "built); start it without a [score_post] table\n";
        return 2;
    }

    // A log that could never be written is refused before the screen is taken over.
    if (const std::optional<std::string> name = commandLineLogName(commandLine.words)) {
        if (std::optional<std::string> problem = logFolderProblem(realFileSystem(), *name)) {
            (*problem)[0] =
                static_cast<char>(std::tolower(static_cast<unsigned char>((*problem)[0])));
            std::cerr << "logvane: " << *problem << '\n';
            return 1;
        }
        if (std::optional<std::string> conflict =
                resumeConflict(realFileSystem(), *name, commandLine.run)) {
            std::cerr << "logvane: " << *conflict << '\n';
            return 2;
        }
    }

    // The call history is read once, whole; one that cannot be had is said on a plain screen.
    RunOptions run = commandLine.run;
    if (!run.historyFile.empty()) {
        CallHistoryFile read = readCallHistoryFile(realFileSystem(), run.historyFile,
                                                   std::string(run.rules->sections->name));
        if (!read.error.empty()) {
            std::cerr << "logvane: " << escapeControls(read.error) << '\n';
            return 2;
        }
        run.history = std::move(read.history);
        run.historyBadLines = read.badLines;
    }

    // The radio and the keyer come before the terminal, so that a keyer that cannot be had is
    // said on a plain screen. The keyer is declared after the radio it may use, so it stops
    // first.
    std::unique_ptr<HamlibRadio> radio;
    std::unique_ptr<Keyer> keyer;
    try {
        if (commandLine.radio.enabled) {
            radio = std::make_unique<HamlibRadio>(
                HamlibRadio::Settings{commandLine.radio.model, commandLine.radio.portOrDefault(),
                                      commandLine.radio.speed});
            run.radio = radio.get();
        }
        keyer = makeKeyer(run.keyer, radio.get());
    } catch (const std::exception& e) {
        std::cerr << "logvane: " << e.what() << '\n';
        return 2;
    }
    run.keyerDevice = keyer.get();
    if (commandLine.network.enabled) {
        run.networkNode = commandLine.network.node;
        run.makeNetwork = [settings = commandLine.network](const std::string& stationLog) {
            NetworkSettings s = settings;
            s.stationLog = stationLog;
            return std::unique_ptr<NetworkLink>(std::make_unique<NatsNetwork>(std::move(s)));
        };
    }

    // The poster outlives the run: a post still hanging at the end is stopped by its end.
    std::unique_ptr<CurlScorePoster> scorePoster;
    if (commandLine.scorePost.enabled) {
        ScorePostTarget target;
        target.url = commandLine.scorePost.url;
        target.user = commandLine.scorePost.user;
        target.password = std::move(commandLine.scorePost.password);
        target.netrc = target.user.empty();
        target.timeoutMs = kScorePostTimeoutMs;
        scorePoster = std::make_unique<CurlScorePoster>(std::move(target));
        run.scorePost.poster = scorePoster.get();
    }

    // Every way out of this block destroys the terminal first, so messages land on a
    // restored screen.
    std::string failure;
    int status = 1;
    try {
        CursesTerminal terminal;
        // Numbers are read and written the C way whatever the terminal's locale; this also keeps
        // hamlib, which switches LC_NUMERIC to "C" and back around each radio it opens, from
        // using a locale name that its own switch has freed.
        std::setlocale(LC_NUMERIC, "C");
        if (radio) radio->start();  // after the terminal has set the locale
        SystemClock clock;
        std::unique_ptr<Speaker> speaker;
        if (commandLine.mute)
            speaker = std::make_unique<SilentSpeaker>(&terminal);
        else
            speaker = std::make_unique<AlsaSpeaker>(terminal);
        LinePrinter printer(commandLine.printerPath);
        ConsoleServices console(terminal, clock, *speaker, printer);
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

}  // namespace

int main(int argc, char** argv) {
    const int status = runProgram(argc, argv);
#if defined(__SANITIZE_ADDRESS__)
    // In the sanitizer build the leak check runs here, with every library still loaded: left
    // to the exit it runs after the libraries' destructors, and one preloaded by a test (the
    // fixed clock's) has by then unmapped the lock its calls wait on.
    __lsan_do_leak_check();
#endif
    return status;
}
