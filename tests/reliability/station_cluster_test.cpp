// Two nodes of one station, the real program under pseudo-terminals, against three nats-servers
// joined into a JetStream cluster that this test starts on free loopback ports: the station's
// stream is kept on all three, and when the server leading it is killed both nodes log on
// without a pause and every contact still reaches the other node, once. How long the contacts
// logged during the election took to arrive is printed, never judged here.
//
//   logvane_station_cluster_test LOGVANE

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "station.h"
#include "support/nats_server.h"

using namespace logvane;
using logvane::testing::NatsCluster;
using logvane::testing::NatsServer;
using Clock = std::chrono::steady_clock;

namespace {

constexpr Millis kArrival{45000};

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void cluster(const std::string& binary) {
    TempFolder folder("logvane-cluster");
    const auto begun = Clock::now();
    NatsCluster servers(folder.path() + "/cluster");
    const double ready = millisSince(begun);
    StationNode run(binary, folder.path() + "/run", "RUN", servers.urls());
    StationNode mult(binary, folder.path() + "/mult", "MULT", servers.urls());
    std::vector<StationNode*> both = {&run, &mult};
    std::string why;
    if (!held(run.start(why), why) || !held(mult.start(why), why)) return;
    int next[2] = {0, 0};
    auto logOne = [&](int k, double& longest) {
        StationNode& node = k == 0 ? run : mult;
        if (!held(node.log(stationContact(k, next[k]++), why), why, &node.program())) return false;
        longest = std::max(longest, millisSince(node.committedAt()));
        return true;
    };
    double before = 0, during = 0;
    for (int i = 0; i < 3; ++i)
        if (!logOne(0, before) || !logOne(1, before)) return;
    auto complete = [&] {
        return compareRecords(run, mult).empty() && compareRecords(mult, run).empty();
    };
    if (!held(waitForAll(both, complete, kArrival),
              "before the kill:" + compareRecords(run, mult) + compareRecords(mult, run)))
        return;

    std::printf("cluster: ready in %.1f s, the first contacts on both nodes %.1f s later\n",
                ready / 1000, (millisSince(begun) - ready) / 1000);
    const int leader = servers.streamLeader("LOGVANE_TEST");
    if (!held(leader >= 0, "no server names the leader of the stream LOGVANE_TEST")) return;
    servers.server(static_cast<std::size_t>(leader)).kill();
    const auto killed = Clock::now();
    // Both log on at once, a contact every 300 ms or so, while the other two elect a leader.
    for (int i = 0; i < 6; ++i) {
        if (!logOne(0, during) || !logOne(1, during)) return;
        waitForAll(
            both, [] { return false; }, Millis(300));
    }
    const bool arrived = waitForAll(both, complete, kArrival);
    const double allIn = millisSince(killed);
    held(arrived, "after the stream's leader was killed:" + compareRecords(run, mult) +
                      compareRecords(mult, run));
    waitForAll(
        both, [] { return false; }, Millis(1000));  // a publish repeated would show now
    expect(complete(), "a contact arrived twice after the kill: " + compareRecords(run, mult) +
                           compareRecords(mult, run));
    std::printf(
        "cluster: server %s (the stream's leader) killed; longest commit %.1f ms before, "
        "%.1f ms after; every contact on both nodes once %.1f s after the kill\n",
        servers.server(static_cast<std::size_t>(leader)).name().c_str(), before, during,
        allIn / 1000);
    for (StationNode* node : both) held(node->quit(why), why);
}

}  // namespace

int main(int argc, char** argv) {
    return runStationTest(argc, argv, "cluster", NatsServer::available(), cluster);
}
