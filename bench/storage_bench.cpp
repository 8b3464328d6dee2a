// Loading a long previous log must stay linear: every line is read, parsed, stored and scored
// once, and the progress counters are only writes into the screen model.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/console_services.h"
#include "session/load_progress.h"
#include "storage/loader.h"
#include "storage/log_file.h"

namespace logvane {
namespace {

// A platform that shows nothing and never waits: the cost measured is the loader's own.
struct SilentTerminal : Terminal {
    // Nothing is drawn, so the cost of painting a screen stays out of the timings.
    void present(const ScreenModel&) override {}
    std::optional<Key> readKey(std::chrono::milliseconds) override { return std::nullopt; }
    void bell() override {}
};
// With both times fixed, an interval measured on this clock is 0 however long a load takes.
struct StillClock : Clock {
    LocalDateTime localNow() override { return {}; }
    std::int64_t monotonicMs() override { return 0; }
};
struct SilentSpeaker : Speaker {
    void play(std::string_view, const std::vector<Note>&) override {}
    void beep() override {}
};
struct NoPrinter : Printer {
    std::optional<IoError> printLine(std::string_view) override { return std::nullopt; }
};

// Returns the log's name without ".DAT"; the caller adds that ending for the companion file. A
// second call with the same count overwrites the same two files.
std::string writeLog(std::int64_t contacts) {
    const std::string folder = (std::filesystem::temp_directory_path() / "logvane-bench").string();
    std::filesystem::create_directories(folder);
    const std::string name = folder + "/LOG" + std::to_string(contacts);
    // Binary mode keeps the "\r\n" line ends exactly as written on every platform.
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    const char* sections[] = {"CT", "EMA", "NLI", "STX", "SV", "YU/NWT", "Invali"};
    for (std::int64_t n = 0; n < contacts; ++n) {
        QsoRecord r;
        // Contact 0 gets "*3.5", contact 500 "*14" and contact 1000 "*3.5" again; those between
        // have no mark set.
        if (n % 500 == 0) r.setBandMark(n % 1000 == 0 ? "*3.5" : "*14");
        r.setUtcTime("0230");
        // The serial starts over at 10000, so contact 12345 carries 2345, while its call,
        // K5A12345, holds the whole number and never repeats.
        r.setRcvdNumber(formatSerial(n % 10000));
        r.setPrecedence("A");
        r.setCallsign("K" + std::to_string(n % 10) + "A" + std::to_string(n));
        r.setCheck("72");
        r.setSection(sections[n % 7]);
        out << formatLogLine(r) << "\r\n";
    }
    // The first field is one past the count: 1001 for 1000 contacts. The unnamed stream is closed
    // at the end of this statement, so the file is complete before it is loaded.
    std::ofstream(name + ".DAT", std::ios::binary | std::ios::trunc)
        << contacts + 1 << ",7,100,1400,\"N0CALL\",\"A\",\"72\",\"CT\"\r\n";
    return name;
}

void loadPreviousLogOf(benchmark::State& run) {
    // Written before the timed loop, so making the files is not measured.
    const std::string name = writeLog(run.range(0));
    SilentTerminal terminal;
    StillClock clock;
    SilentSpeaker speaker;
    NoPrinter printer;
    ConsoleServices console(terminal, clock, speaker, printer);
    ScreenLoadProgress progress(console);
    for (auto _ : run) {
        // New objects on each pass, or the log would grow from one load to the next. Loading the
        // section table is therefore part of the time.
        ContestState state;
        QsoLog log;
        SectionTable sections;
        sections.load();
        auto error = loadPreviousLog(progress, realFileSystem(), {name, name + ".DAT", true, true},
                                     state, log, sections);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(log.size());
    }
    // The fit to a straight line asked for with Complexity() needs the count behind each timing.
    run.SetComplexityN(run.range(0));
    // Removed only after the last pass, since each pass reads both files again.
    std::remove(name.c_str());
    std::remove((name + ".DAT").c_str());
}
BENCHMARK(loadPreviousLogOf)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace logvane

BENCHMARK_MAIN();
