// The two operations run for every contact: parsing the received line, and the duplicate
// answer, which must cost the same for a short log and a very long one.
#include <benchmark/benchmark.h>

#include <string>

#include "contest/exchange_parser.h"
#include "contest/scoring.h"

namespace logvane {
namespace {

void parseTypicalLines(benchmark::State& state) {
    const std::string lines[] = {"123 A K1ABC 88 CT", "CT 88 K1ABC/3 Q 0042",
                                 "  12\tB  VE3ABC 99 ON XX", "W1AW"};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseExchange(lines[i++ % 4], kRules1990));
    }
}
BENCHMARK(parseTypicalLines);

QsoLog generatedLog(std::int64_t contacts) {
    QsoLog log;
    for (std::int64_t n = 0; n < contacts; ++n) {
        QsoRecord record;
        record.setCallsign("K" + std::to_string(n % 10) + "A" + std::to_string(n));
        log.append(record);
    }
    return log;
}

// A new station is the costly answer for a scan: nothing matches.
void duplicateOfNewStation(benchmark::State& state) {
    const QsoLog log = generatedLog(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(isDuplicate(" W1NEW ", log));
    }
}
BENCHMARK(duplicateOfNewStation)->Arg(1'000)->Arg(100'000);

void duplicateOfLoggedStation(benchmark::State& state) {
    const QsoLog log = generatedLog(state.range(0));
    const std::string last = trim(log.at(log.size()).callsign());
    for (auto _ : state) {
        benchmark::DoNotOptimize(isDuplicate(last, log));
    }
}
BENCHMARK(duplicateOfLoggedStation)->Arg(1'000)->Arg(100'000);

}  // namespace
}  // namespace logvane

BENCHMARK_MAIN();
