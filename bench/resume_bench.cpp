// Resuming a long log against its floor: merely reading the file and cutting its lines into
// fields. The loader should stay within twice the floor.
//
//   logvane_resume_bench [--benchmark_filter=...]; calls from MASTER.SCP when installed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "null_platform.h"
#include "session/load_progress.h"
#include "storage/file_system.h"
#include "storage/loader.h"
#include "storage/log_file.h"

namespace logvane {
namespace {

// Times loadPreviousLog on a written log against a floor that merely reads the file, cuts it into
// lines and parses them. Both runs make their log and state file through writeLog before the timed
// loop and remove them after it. The calls come from the installed list, without comment lines and
// entries over 10 characters; when it cannot be opened the vector stays empty and writeLog makes
// up calls instead.
std::vector<std::string> contestCalls() {
    std::vector<std::string> calls;
    std::ifstream in("/usr/share/hamradio-files/MASTER.SCP");
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#' && line.size() <= 10) calls.push_back(line);
    return calls;
}

// TEST<n> and its state file in the temporary folder; real calls when the list is installed.
std::string writeLog(std::int64_t contacts) {
    static const std::vector<std::string> calls = contestCalls();
    static const char* sections[] = {"CT", "EMA", "NLI", "STX", "SV", "IL", "WWA", "ON", "MDC"};
    const std::string name =
        (std::filesystem::temp_directory_path() / ("logvane-resume-" + std::to_string(contacts)))
            .string();
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    for (std::int64_t n = 0; n < contacts; ++n) {
        QsoRecord r;
        if (n == 0) r.setBandMark("*3.5");
        r.setUtcTime("0200");
        // The number starts again from 0 at n = 10,000, so it stays within four digits.
        r.setRcvdNumber(formatSerial(n % 10000));
        r.setPrecedence("A");
        // A log longer than the list goes round it again and so repeats calls. Without a list, n =
        // 13 gives K3A13, and no two contacts share a call.
        r.setCallsign(calls.empty() ? "K" + std::to_string(n % 10) + "A" + std::to_string(n)
                                    : calls[static_cast<std::size_t>(n) % calls.size()]);
        r.setCheck("72");
        r.setSection(sections[n % 9]);
        out << formatLogLine(r) << "\r\n";
    }
    // The first item is one past the contacts written: 3,000 contacts give 3001. The unnamed
    // stream closes at the end of this statement, which completes the state file before the name
    // is returned.
    std::ofstream(name + ".DAT", std::ios::binary | std::ios::trunc)
        << contacts + 1 << ",9,100,1800,\"K9OP\",\"B\",\"55\",\"IL\"\r\n";
    return name;
}

void readAndParseFloor(benchmark::State& run) {
    const std::string name = writeLog(run.range(0));
    for (auto _ : run) {
        FileRead file = realFileSystem().readFile(name);
        std::size_t fields = 0;
        for (const std::string& line : splitLogLines(file.bytes))
            fields += parseLogLine(line).record.callsign().size();
        benchmark::DoNotOptimize(fields);
    }
    std::filesystem::remove(name);
    std::filesystem::remove(name + ".DAT");
}

void loadPreviousLogResume(benchmark::State& run) {
    const std::string name = writeLog(run.range(0));
    NullPlatform platform;
    ScreenLoadProgress progress(platform.console);
    for (auto _ : run) {
        // New objects for each round, so the loader does not meet a log already filled; loading
        // the section table is therefore part of the time measured.
        ContestState state;
        QsoLog log;
        SectionTable sections;
        sections.load();
        auto error = loadPreviousLog(progress, realFileSystem(), {name, name + ".DAT", true, true},
                                     state, log, sections);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(log.size());
    }
    std::filesystem::remove(name);
    std::filesystem::remove(name + ".DAT");
}

BENCHMARK(readAndParseFloor)->Arg(3000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(loadPreviousLogResume)->Arg(3000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace logvane

BENCHMARK_MAIN();
