// The call history is read once at start-up: a file of 100,000 calls should be read in under
// 50 ms, so that the start does not wait on it.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <unordered_set>

#include "contest/call_history.h"
#include "contest/log_model.h"

namespace logvane {
namespace {

// Builds a history text of distinct made-up calls in memory and times CallHistory::fromText
// parsing it against a loaded section table. The text and the table are made once before the timed
// loop, so neither their making nor a disk read counts in the figure.
constexpr int kHistoryCalls = 100000;

std::string generatedHistory(int count) {
    std::mt19937 random(2);
    const std::string first = "KWNAVK";
    const char* sections[] = {"CT", "EMA", "WNY", "SCV", "OR", "STX", "ONS", "MDC"};
    std::string text = "# generated\n!!Order!!,Call,CK,Sect,UserText\n";
    std::unordered_set<std::string> seen;
    while (seen.size() < static_cast<std::size_t>(count)) {
        std::string call(1, first[random() % first.size()]);
        if (random() % 2) call += static_cast<char>('A' + random() % 26);
        call += static_cast<char>('0' + random() % 10);
        for (int n = 1 + static_cast<int>(random() % 3); n > 0; --n)
            call += static_cast<char>('A' + random() % 26);
        // A repeated call is dropped before its check and section are drawn, so the rows written
        // equal the calls in `seen`.
        if (!seen.insert(call).second) continue;
        const int check = static_cast<int>(random() % 100);
        // A check below 10 gets a leading zero: K1ABC with 7 and CT gives the row
        // "K1ABC,07,CT,op".
        text += call + "," + (check < 10 ? "0" : "") + std::to_string(check) + "," +
                sections[random() % 8] + ",op\n";
    }
    return text;
}

void readHistoryFile(benchmark::State& state) {
    const std::string text = generatedHistory(kHistoryCalls);
    SectionTable sections;
    sections.load();
    for (auto _ : state) benchmark::DoNotOptimize(CallHistory::fromText(text, sections));
    state.SetLabel(std::to_string(CallHistory::fromText(text, sections).history.size()) + " calls");
}
BENCHMARK(readHistoryFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace logvane

BENCHMARK_MAIN();
