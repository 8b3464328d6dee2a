// Check partial must keep up with typing on a list of about 85,000 calls: the work of one key
// (the lookup) should stay under a millisecond, and the list should load in under 100 ms.
#include <benchmark/benchmark.h>

#include <limits>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "contest/check_partial.h"
#include "storage/file_system.h"

namespace logvane {
namespace {

constexpr int kListCalls = 85460;  // the size of the list Debian installs
constexpr int kLogContacts = 3000;

// Distinct calls shaped like real ones: a prefix of one or two letters, a digit, one to three
// letters.
std::vector<std::string> generatedCalls(int count) {
    std::mt19937 random(1);
    const std::string first = "KWNAVK";
    std::vector<std::string> calls;
    std::unordered_set<std::string> seen;
    while (calls.size() < static_cast<std::size_t>(count)) {
        std::string call(1, first[random() % first.size()]);
        if (random() % 2) call += static_cast<char>('A' + random() % 26);
        call += static_cast<char>('0' + random() % 10);
        for (int n = 1 + static_cast<int>(random() % 3); n > 0; --n)
            call += static_cast<char>('A' + random() % 26);
        if (seen.insert(call).second) calls.push_back(call);
    }
    return calls;
}

std::string asMasterFile(const std::vector<std::string>& calls) {
    std::string text = "# generated\n";
    for (const std::string& call : calls) text += call + "\n";
    return text;
}

QsoLog logOf(const std::vector<std::string>& calls, int count) {
    QsoLog log;
    for (int i = 0; i < count; ++i) {
        QsoRecord record;
        record.setCallsign(calls[static_cast<std::size_t>(i) * 7 % calls.size()]);
        log.append(record);
    }
    return log;
}

void loadGeneratedList(benchmark::State& state) {
    const std::string text = asMasterFile(generatedCalls(kListCalls));
    for (auto _ : state) benchmark::DoNotOptimize(CheckPartial::fromText(text));
    state.SetLabel(std::to_string(CheckPartial::fromText(text).size()) + " calls");
}
BENCHMARK(loadGeneratedList)->Unit(benchmark::kMillisecond);

// What start-up does with the installed list: read the file and index it.
void loadInstalledList(benchmark::State& state) {
    const std::string path(kDefaultCheckPartialPath);
    if (!realFileSystem().canRead(path)) {
        state.SkipWithError("the hamradio-files list is not installed");
        return;
    }
    std::size_t calls = 0;
    for (auto _ : state) {
        const CheckPartial list = CheckPartial::fromText(realFileSystem().readFile(path).bytes);
        calls = list.size();
        benchmark::DoNotOptimize(calls);
    }
    state.SetLabel(std::to_string(calls) + " calls");
}
BENCHMARK(loadInstalledList)->Unit(benchmark::kMillisecond);

// One key of the received line: the lookup in log and list (drawing row 3 after it is 78 cell
// writes). The keys are those of typing whole lines, so every length of fragment and misses
// are among them.
void oneKey(benchmark::State& state) {
    const std::vector<std::string> calls = generatedCalls(kListCalls);
    const CheckPartial list = CheckPartial::fromText(asMasterFile(calls));
    const QsoLog log = logOf(calls, kLogContacts);
    std::vector<std::string> typed;
    for (int i = 0; i < 500; ++i) {
        // Every third call is one the list does not know.
        const std::string call = i % 3 ? calls[static_cast<std::size_t>(i) * 97] : "WQ9ZZX";
        const std::string line = "123 A " + call;
        for (std::size_t n = 1; n <= line.size(); ++n) typed.push_back(line.substr(0, n));
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string_view fragment = checkPartialFragment(typed[i++ % typed.size()]);
        benchmark::DoNotOptimize(findPartialMatches(fragment, log, &list, 20));
    }
}
BENCHMARK(oneKey)->Unit(benchmark::kMicrosecond);

// A lookup reads the calls of the fragment's rarest three-character piece. On the installed
// list the commonest piece ("VE3") is in about 700 calls; a fragment of just that piece, with
// every match wanted, is the most any lookup there can read.
void commonestPieceOfInstalledList(benchmark::State& state) {
    const std::string path(kDefaultCheckPartialPath);
    if (!realFileSystem().canRead(path)) {
        state.SkipWithError("the hamradio-files list is not installed");
        return;
    }
    const CheckPartial list = CheckPartial::fromText(realFileSystem().readFile(path).bytes);
    std::size_t found = 0;
    for (auto _ : state) {
        found = list.containing("VE3", std::numeric_limits<std::size_t>::max()).size();
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(std::to_string(found) + " calls read");
}
BENCHMARK(commonestPieceOfInstalledList)->Unit(benchmark::kMicrosecond);

// A contrived list where one piece is in every one of its 85,460 calls and the fragment is in
// none: every call is read. No real list comes near it; it shows the cost per call read.
void pieceInEveryCall(benchmark::State& state) {
    std::vector<std::string> calls;
    for (int i = 0; i < kListCalls; ++i) calls.push_back("AAAA" + std::to_string(i));
    const CheckPartial list = CheckPartial::fromText(asMasterFile(calls));
    for (auto _ : state) benchmark::DoNotOptimize(list.containing("AAAAA", 20));
}
BENCHMARK(pieceInEveryCall)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace logvane

BENCHMARK_MAIN();
