// The check before submitting on a long log: reading the lines, the recount and the findings
// together, as `logvane-export check` does once the file is in memory. The target is a
// 100,000-line log in well under a second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "contest/section_lists.h"
#include "export/export_log.h"
#include "export/log_check.h"
#include "storage/log_file.h"

namespace logvane {
namespace {

std::vector<std::string> generatedLines(std::int64_t count) {
    const std::vector<std::string>& sections = currentSections()[4].second;
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (std::int64_t n = 0; n < count; ++n) {
        QsoRecord record;
        record.setBandMark(n == 0 ? "*3.5" : "");
        record.setTimeMark(n == 0 ? "+2100" : "");
        char utc[8];
        // One contact a second would not fit the period; the stamps walk through it.
        std::snprintf(utc, sizeof utc, "%02d%02d", static_cast<int>((21 + n / 3600 % 30) % 24),
                      static_cast<int>(n / 60 % 60));
        record.setUtcTime(utc);
        record.setRcvdNumber(std::to_string(n % 9999 + 1));
        record.setPrecedence(n % 7 == 0 ? "U" : "A");
        record.setCallsign("K" + std::to_string(n % 10) + "A" + std::to_string(n % 100000));
        record.setCheck(n % 11 == 0 ? "7" : "72");
        record.setSection(sections[static_cast<std::size_t>(n) % sections.size()]);
        lines.push_back(formatLogLine(record));
    }
    return lines;
}

void checkLongLog(benchmark::State& state) {
    const std::vector<std::string> lines = generatedLines(state.range(0));
    StateFileItems items{};
    items.ownCall = "K9OP";
    items.ownPrecedence = "A";
    const Date start = Date(std::chrono::year(2026) / 11 / 7);
    const SectionTable sections = sectionTableFor(kSections1990);
    std::size_t findings = 0;
    for (auto _ : state) {
        const ExportLog log = buildExportLog("LOG", lines, items, sections, start);
        findings = checkLog(log, kRules1990, start, "").size();
        benchmark::DoNotOptimize(findings);
    }
    state.counters["findings"] = static_cast<double>(findings);
}
BENCHMARK(checkLongLog)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace logvane

BENCHMARK_MAIN();
