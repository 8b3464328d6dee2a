// An edit of a 100,000-contact log (the record replaced, the log recounted, the log and its
// state file replaced behind their note) against writing that log once through a synced
// temporary file; and one move of the browse at that size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "contest/recount.h"
#include "null_platform.h"
#include "screen/log_browse.h"
#include "storage/file_system.h"
#include "storage/log_replacement.h"

namespace logvane {
namespace {

constexpr std::size_t kContacts = 100000;

std::string freshFolder(const char* name) {
    const auto folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

QsoRecord contact(std::size_t i) {
    static const char* sections[] = {"CT", "EMA", "IL", "OH", "SDG", "MAR", "WWA", "STX"};
    QsoRecord r;
    r.setUtcTime("2130");
    r.setRcvdNumber(std::to_string(1 + i % 9999));
    r.setPrecedence("A");
    // Calls repeat now and then, so that the recount meets duplicates.
    r.setCallsign("K" + std::to_string(i % 10) + "Z" + std::to_string(i % 90000));
    r.setCheck("72");
    r.setSection(sections[i % 8]);
    return r;
}

QsoLog bigLog() {
    QsoLog log;
    log.reserve(kContacts);
    for (std::size_t i = 0; i < kContacts; ++i) log.append(contact(i));
    return log;
}

void writeLogOnce(benchmark::State& run) {
    const std::string folder = freshFolder("logvane-edit-floor");
    const QsoLog log = bigLog();
    for (auto _ : run)
        benchmark::DoNotOptimize(
            replaceDurably(realFileSystem(), folder + "/LOG", logFileBytes(log)));
    std::filesystem::remove_all(folder);
}

// `callToo`: the call is corrected as well, so the call index is built again.
void editOneContact(benchmark::State& run, bool callToo) {
    const std::string folder = freshFolder("logvane-edit");
    QsoLog log = bigLog();
    SectionTable sections;
    sections.load();
    ContestState state;
    state.ownCall = "K9OP";
    std::size_t round = 0;
    for (auto _ : run) {
        const std::size_t index = 1 + round * 7919 % kContacts;
        QsoRecord edited = log.at(index);
        edited.setCheck(round % 2 ? "73" : "72");
        if (callToo) edited.setCallsign("W" + std::to_string(round));
        log.replace(index, edited);
        const LogRecount recount = recountLog(log, sections);
        state.validQsoCount = recount.validQsoCount();
        state.multiplierCount = recount.multiplierCount();
        LogReplacement replacement(realFileSystem(), folder + "/LOG", folder + "/LOG.DAT", log,
                                   state);
        benchmark::DoNotOptimize(replacement.run());
        ++round;
    }
    std::filesystem::remove_all(folder);
}
void editCheck(benchmark::State& run) { editOneContact(run, false); }
void editCall(benchmark::State& run) { editOneContact(run, true); }

void browseMove(benchmark::State& run) {
    NullPlatform platform;
    const QsoLog log = bigLog();
    BrowseView view(log.size());
    long long step = -1;
    for (auto _ : run) {
        if (view.chosen() == 1 || view.chosen() == log.size()) step = -step;
        view.move(step * 37);
        showLogBrowse(platform.console, log, view);
        platform.console.present();
    }
}

BENCHMARK(writeLogOnce)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(editCheck)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(editCall)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(browseMove)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace logvane

BENCHMARK_MAIN();
