// N+1 runs on every key of the received line: with the full master list and a 100,000-call
// history, one key's lookups (check partial and the calls one character away) should stay
// under a millisecond.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "contest/call_history.h"
#include "contest/check_partial.h"
#include "contest/near_calls.h"

namespace logvane {
namespace {

// Times the two lookups of one typed call, findPartialMatches and findNearCalls, against a log, a
// call list and a call history. The data comes from fixed seeds and is built on the first use of
// sources(), before the timed loop. That loop goes round the 200 typed calls and adds up the
// matches, so that the work is not optimised away.
constexpr int kListCalls = 85460;  // the size of the list Debian installs
constexpr int kHistoryCalls = 100000;
constexpr int kLogContacts = 3000;

std::vector<std::string> generatedCalls(int count, unsigned seed) {
    std::mt19937 random(seed);
    const std::string first = "KWNAVK";
    std::vector<std::string> calls;
    std::unordered_set<std::string> seen;
    // Runs until `count` distinct calls are held, not for `count` draws; `seen` rejects repeats
    // while the vector keeps the order drawn, so the same count and seed give the same list.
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

struct Sources {
    CheckPartial list;
    CallHistory history;
    QsoLog log;
    std::vector<std::string> typed;  // what the operator types: real calls, some miscopied
};

const Sources& sources() {
    static const Sources made = [] {
        const std::vector<std::string> listCalls = generatedCalls(kListCalls, 1);
        std::string listText;
        for (const std::string& call : listCalls) listText += call + "\n";
        // With the list's seed the history would begin with the list's own 85,460 calls; another
        // seed gives the lookups two sources that differ.
        const std::vector<std::string> historyCalls = generatedCalls(kHistoryCalls, 3);
        std::string historyText = "!!Order!!,Call,CK,Sect\n";
        for (const std::string& call : historyCalls) historyText += call + ",72,CT\n";
        SectionTable sections;
        sections.load();
        Sources s{CheckPartial::fromText(listText),
                  CallHistory::fromText(historyText, sections).history,
                  {},
                  {}};
        for (int i = 0; i < kLogContacts; ++i) {
            QsoRecord record;
            // 3,000 contacts at steps of 7 reach index 20,993 at most, so the remainder does not
            // wrap and no call is logged twice.
            record.setCallsign(listCalls[static_cast<std::size_t>(i) * 7 % listCalls.size()]);
            s.log.append(record);
        }
        std::mt19937 random(5);
        for (int i = 0; i < 200; ++i) {
            std::string call = listCalls[random() % listCalls.size()];
            // Every second call gets one character overwritten: K1ABC at position 2 becomes K1QBC.
            // Where a Q already stood, the call stays right.
            if (i % 2) call[random() % call.size()] = 'Q';
            s.typed.push_back(call);
        }
        return s;
    }();
    return made;
}

void nearCallsPerKey(benchmark::State& state) {
    const Sources& s = sources();
    std::size_t next = 0, found = 0;
    for (auto _ : state) {
        const std::string& typed = s.typed[next++ % s.typed.size()];
        const PartialMatches partial = findPartialMatches(typed, s.log, &s.list, 19);
        const NearCalls near = findNearCalls(typed, s.log, &s.list, &s.history, 19);
        found += partial.inList.size() + near.inLog.size() + near.others.size();
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(nearCallsPerKey)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace logvane

BENCHMARK_MAIN();
