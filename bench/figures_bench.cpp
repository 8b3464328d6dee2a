// The running figures: a commit adds one contact and a clock tick reads them, at the same cost
// for a short log and for one of 100,000 contacts; counting a resumed log is one pass.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "contest/contest_figures.h"

namespace logvane {
namespace {

// A contact every few seconds from 2100 on, band changes now and then, runs of a few hours.
std::vector<QsoRecord> generatedContacts(std::int64_t count) {
    std::vector<QsoRecord> records;
    records.reserve(static_cast<std::size_t>(count));
    const char* bands[] = {"*3.5", "*7", "*14", "*21"};
    for (std::int64_t n = 0; n < count; ++n) {
        // 100,000 contacts over about 28 hours of time of day, wrapping as the days do.
        const long long minute = (21 * 60 + n * 28 * 60 / std::max<std::int64_t>(count, 1)) % 1440;
        char stamp[8];
        std::snprintf(stamp, sizeof stamp, "%02lld%02lld", minute / 60, minute % 60);
        QsoRecord record;
        record.setUtcTime(stamp);
        if (n % 5000 == 0) record.setTimeMark(std::string("+") + stamp);
        if (n % 700 == 0) record.setBandMark(bands[(n / 700) % 4]);
        record.setCallsign("K" + std::to_string(n));
        records.push_back(record);
    }
    return records;
}

ContestFigures figuresOf(const std::vector<QsoRecord>& records) {
    ContestFigures figures;
    for (const QsoRecord& record : records) figures.add(record);
    figures.startSession();
    return figures;
}

void commitAddsAContact(benchmark::State& state) {
    const std::vector<QsoRecord> records = generatedContacts(state.range(0));
    const ContestFigures start = figuresOf(records);
    ContestFigures figures = start;
    QsoRecord next = records.back();
    next.setBandMark("");
    next.setTimeMark("");
    for (auto _ : state) {
        figures.add(next);
        benchmark::DoNotOptimize(figures);
    }
}
BENCHMARK(commitAddsAContact)->Arg(1'000)->Arg(100'000);

void clockTickReadsTheFigures(benchmark::State& state) {
    const std::vector<QsoRecord> records = generatedContacts(state.range(0));
    ContestFigures figures = figuresOf(records);
    figures.add(records.back());  // a run open up to now
    int minute = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(figures.at(minute));
        minute = (minute + 1) % 1440;
    }
}
BENCHMARK(clockTickReadsTheFigures)->Arg(1'000)->Arg(100'000);

void resumeCountsTheLog(benchmark::State& state) {
    const std::vector<QsoRecord> records = generatedContacts(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(figuresOf(records));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(resumeCountsTheLog)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace logvane

BENCHMARK_MAIN();
