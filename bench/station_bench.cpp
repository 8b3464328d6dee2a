// A node of a station: what the screen's tally of every node's contacts costs at the start of a
// long log, for each contact from another node, for the worked-before row's lookup at each key,
// for the figures, and for an edit made on another node (everything counted again).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "contest/contest_figures.h"
#include "contest/station_tally.h"

namespace logvane {
namespace {

std::vector<QsoRecord> contacts(std::int64_t count, const std::string& prefix) {
    std::vector<QsoRecord> records;
    records.reserve(static_cast<std::size_t>(count));
    const char* sections[] = {"CT", "EMA", "IL", "SDG", "WWA", "NLI", "STX"};
    for (std::int64_t n = 0; n < count; ++n) {
        QsoRecord record;
        record.setUtcTime("2130");
        if (n % 700 == 0) record.setBandMark("*7");
        // About one call in ten comes again, as a long log's duplicates do.
        record.setCallsign(prefix + std::to_string(n % 10 == 9 ? n / 2 : n));
        record.setSection(sections[n % 7]);
        records.push_back(record);
    }
    return records;
}

SectionTable table() {
    SectionTable sections;
    sections.load();
    return sections;
}

QsoLog logOf(const std::vector<QsoRecord>& records) {
    QsoLog log;
    for (const QsoRecord& record : records) log.append(record);
    return log;
}

StationTally tallyOf(const QsoLog& own, const std::vector<QsoRecord>& others) {
    StationTally tally("RUN", table());
    tally.reserve(own.size() + others.size());
    tally.startWith(own);
    for (std::size_t i = 0; i < others.size(); ++i) tally.put("MULT", i + 1, others[i]);
    return tally;
}

// The start of a node: its own log and the other node's side file counted once.
void startCountsTheStation(benchmark::State& state) {
    const QsoLog own = logOf(contacts(state.range(0), "K"));
    const std::vector<QsoRecord> others = contacts(state.range(0) / 10, "W");
    for (auto _ : state) {
        StationTally tally = tallyOf(own, others);
        benchmark::DoNotOptimize(tally.validQsoCount());
    }
    state.SetItemsProcessed(state.iterations() * (state.range(0) + state.range(0) / 10));
}
BENCHMARK(startCountsTheStation)->Arg(100'000)->Unit(benchmark::kMillisecond);

void anotherNodesContact(benchmark::State& state) {
    const std::vector<QsoRecord> own = contacts(state.range(0), "K");
    StationTally tally = tallyOf(logOf(own), {});
    std::size_t number = 0;
    QsoRecord record = own.back();
    for (auto _ : state) {
        record.setCallsign("N" + std::to_string(++number));
        benchmark::DoNotOptimize(tally.put("MULT", number, record));
    }
}
BENCHMARK(anotherNodesContact)->Arg(100'000);

void workedBeforeLookup(benchmark::State& state) {
    const StationTally tally =
        tallyOf(logOf(contacts(state.range(0), "K")), contacts(state.range(0) / 10, "W"));
    std::size_t n = 0;
    const std::string calls[] = {"K12345", "W777", "N0NE", "K99"};
    for (auto _ : state) {
        const std::size_t position = tally.firstWithCall(calls[n++ % 4]);
        if (position != 0) benchmark::DoNotOptimize(tally.at(position));
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(workedBeforeLookup)->Arg(100'000);

void figuresOfTheStation(benchmark::State& state) {
    const std::vector<QsoRecord> own = contacts(state.range(0), "K");
    const StationTally tally = tallyOf(logOf(own), contacts(state.range(0) / 10, "W"));
    ContestFigures figures;
    for (const QsoRecord& record : own) figures.add(record);
    for (auto _ : state) benchmark::DoNotOptimize(tally.figuresAt(figures, 21 * 60 + 40));
}
BENCHMARK(figuresOfTheStation)->Arg(100'000);

// An edit made on another node: the station counted again from its records.
void anEditFromAnotherNode(benchmark::State& state) {
    StationTally tally = tallyOf(logOf(contacts(state.range(0), "K")), contacts(10, "W"));
    QsoRecord edited = contacts(1, "W").front();
    std::size_t n = 0;
    for (auto _ : state) {
        edited.setCheck(std::to_string(n++ % 90 + 10));
        benchmark::DoNotOptimize(tally.put("MULT", 1, edited));
    }
}
BENCHMARK(anEditFromAnotherNode)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace logvane

BENCHMARK_MAIN();
