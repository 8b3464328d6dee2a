// Two nodes of one station, the real program under pseudo-terminals, while their nats-server
// goes away: killed, and then stopped (SIGSTOP, a hung server). Both nodes log on as if nothing
// happened, row 1 says "NET off", and once the server is back every contact is on both nodes,
// none lost and none twice. The longest commit during each outage is printed.
//
//   logvane_station_outage_test LOGVANE

#include <iostream>
#include <string>
#include <vector>

#include "station.h"
#include "support/nats_server.h"

using namespace logvane;
using logvane::testing::NatsServer;
using Clock = std::chrono::steady_clock;

namespace {

constexpr Millis kArrival{30000};

bool rowOneShows(StationNode& node, const std::string& text, std::vector<StationNode*> all) {
    return held(
        waitForAll(
            all, [&] { return node.program().screen().row(1).find(text) != std::string::npos; },
            kArrival),
        node.name() + "'s row 1 never showed \"" + text + "\"", &node.program());
}

bool complete(StationNode& a, StationNode& b) {
    return compareRecords(a, b).empty() && compareRecords(b, a).empty();
}

// Both nodes log `count` contacts each, taking turns; the longest Y to entry line is returned
// (negative when a contact was not logged).
double logOn(StationNode& a, StationNode& b, int count, int next[2]) {
    double longest = 0;
    std::string why;
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < 2; ++k) {
            StationNode& node = k == 0 ? a : b;
            if (!held(node.log(stationContact(k, next[k]++), why), why, &node.program())) return -1;
            longest = std::max(longest, std::chrono::duration<double, std::milli>(
                                            Clock::now() - node.committedAt())
                                            .count());
        }
    }
    return longest;
}

void outage(const std::string& binary) {
    TempFolder folder("logvane-outage");
    NatsServer server(folder.path() + "/store");
    StationNode run(binary, folder.path() + "/run", "RUN", {server.url()});
    StationNode mult(binary, folder.path() + "/mult", "MULT", {server.url()});
    std::vector<StationNode*> both = {&run, &mult};
    std::string why;
    if (!held(run.start(why), why) || !held(mult.start(why), why)) return;
    int next[2] = {0, 0};
    if (logOn(run, mult, 3, next) < 0) return;
    held(waitForAll(
             both, [&] { return complete(run, mult); }, kArrival),
         "the contacts before the outage did not reach both nodes:" + compareRecords(run, mult) +
             compareRecords(mult, run));
    const double before = logOn(run, mult, 2, next);

    // Killed: both say so and log on; back on the same port and store, everything arrives.
    server.kill();
    const double killed = logOn(run, mult, 3, next);
    if (killed < 0) return;
    rowOneShows(run, "NET off", both);
    rowOneShows(mult, "NET off", both);
    if (logOn(run, mult, 1, next) < 0) return;
    server.start();
    held(waitForAll(
             both, [&] { return complete(run, mult); }, kArrival),
         "after the server was killed and started again:" + compareRecords(run, mult) +
             compareRecords(mult, run));
    rowOneShows(run, "NET 2 nodes", both);
    rowOneShows(mult, "NET 2 nodes", both);

    // Stopped: it takes connections and answers nothing, so every publish waits in vain.
    server.pause();
    const double paused = logOn(run, mult, 3, next);
    if (paused < 0) return;
    rowOneShows(run, "NET off", both);
    rowOneShows(mult, "NET off", both);
    if (logOn(run, mult, 1, next) < 0) return;
    server.resume();
    held(waitForAll(
             both, [&] { return complete(run, mult); }, kArrival),
         "after the server was stopped and went on:" + compareRecords(run, mult) +
             compareRecords(mult, run));
    waitForAll(
        both, [] { return false; }, Millis(1000));  // a publish repeated would show now
    expect(complete(run, mult), "a contact arrived twice after the outage: " +
                                    compareRecords(run, mult) + compareRecords(mult, run));
    rowOneShows(run, "NET 2 nodes", both);
    std::printf(
        "outage: longest commit, Y to the entry line: %.1f ms with the server up, "
        "%.1f ms killed, %.1f ms stopped; %zu and %zu contacts, each on both nodes once\n",
        before, killed, paused, run.ownLines().size(), mult.ownLines().size());
    for (StationNode* node : both) held(node->quit(why), why);
}

}  // namespace

int main(int argc, char** argv) {
    return runStationTest(argc, argv, "outage", NatsServer::available(), outage);
}
