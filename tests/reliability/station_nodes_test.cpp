// Two and three nodes of one station, the real program under pseudo-terminals, against a
// nats-server with JetStream that this test starts on a free loopback port: every contact
// reaches every other node (the time it takes is printed, never judged here), a node that
// joins late reads all that went before, and a node killed in the middle of the contest and
// started again catches up with nothing doubled.
//
//   logvane_station_nodes_test LOGVANE

#include <iostream>
#include <string>
#include <vector>

#include "station.h"
#include "support/nats_server.h"

using namespace logvane;
using logvane::testing::NatsServer;
using Clock = std::chrono::steady_clock;

namespace {

// Generous: a loaded machine may take seconds where an idle one takes milliseconds.
constexpr Millis kArrival{30000};

bool rowOneShows(StationNode& node, const std::string& text, std::vector<StationNode*> all) {
    return held(
        waitForAll(
            all, [&] { return node.program().screen().row(1).find(text) != std::string::npos; },
            kArrival),
        node.name() + "'s row 1 never showed \"" + text + "\"", &node.program());
}

// Logs contact `n` of `sender` and waits until every other running node has it; the time
// from the Y to the record in each other node's side file goes into `latencies`.
bool logEverywhere(StationNode& sender, int index, int n, std::vector<StationNode*> nodes,
                   std::vector<double>& latencies) {
    std::string why;
    if (!held(sender.log(stationContact(index, n), why), why, &sender.program())) return false;
    const std::size_t number = sender.ownLines().size();
    for (StationNode* other : nodes) {
        if (other == &sender || !other->running()) continue;
        const bool arrived = waitForAll(
            nodes, [&] { return hasRecord(*other, sender.name(), number); }, kArrival);
        if (!held(arrived,
                  other->name() + " never received " + sender.name() + "'s contact " +
                      std::to_string(number),
                  &other->program()))
            return false;
        latencies.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - sender.committedAt()).count());
        // And the last-five window shows it, with the name of the node that logged it (as much
        // of it as the window's last columns hold).
        const std::string call = stationContact(index, n).callsign;
        const bool shown = waitForAll(
            nodes,
            [&] {
                const VtScreen& screen = other->program().screen();
                for (int row = 1; row <= screen.rows(); ++row) {
                    const std::string text = screen.row(row);
                    if (text.find(call + " ") != std::string::npos &&
                        text.find(" " + sender.name().substr(0, 3)) != std::string::npos)
                        return true;
                }
                return false;
            },
            kArrival);
        if (!held(shown,
                  other->name() + "'s screen never showed " + call + " logged by " + sender.name(),
                  &other->program()))
            return false;
    }
    return true;
}

void expectComplete(const std::vector<StationNode*>& nodes, const std::string& when) {
    for (StationNode* sender : nodes)
        for (StationNode* receiver : nodes)
            if (sender != receiver) {
                const std::string problem = compareRecords(*sender, *receiver);
                expect(problem.empty(), when + ": " + problem);
            }
}

void station(const std::string& binary) {
    TempFolder folder("logvane-station");
    NatsServer server(folder.path() + "/store");
    const std::vector<std::string> servers = {server.url()};
    StationNode run(binary, folder.path() + "/run", "RUN", servers);
    StationNode mult(binary, folder.path() + "/mult", "MULT", servers);
    StationNode spare(binary, folder.path() + "/spare", "SPARE", servers);
    std::vector<StationNode*> two = {&run, &mult}, three = {&run, &mult, &spare};
    std::string why;
    if (!held(run.start(why), why) || !held(mult.start(why), why)) return;
    if (!rowOneShows(run, "NET ", two)) return;

    // Two nodes taking turns: each contact on the other node.
    std::vector<double> latencies;
    int next[3] = {0, 0, 0};
    for (int i = 0; i < 6; ++i) {
        if (!logEverywhere(run, 0, next[0]++, two, latencies)) return;
        if (!logEverywhere(mult, 1, next[1]++, two, latencies)) return;
    }
    rowOneShows(run, "NET 2 nodes", two);
    rowOneShows(mult, "NET 2 nodes", two);
    expectComplete(two, "two nodes");

    // A third node joins late: it reads the twelve contacts before it, then takes part.
    if (!held(spare.start(why), why)) return;
    held(waitForAll(
             three, [&] { return spare.received().size() >= 12; }, kArrival),
         "the late node did not read the contacts before it", &spare.program());
    for (int i = 0; i < 4; ++i) {
        if (!logEverywhere(run, 0, next[0]++, three, latencies)) return;
        if (!logEverywhere(mult, 1, next[1]++, three, latencies)) return;
        if (!logEverywhere(spare, 2, next[2]++, three, latencies)) return;
    }
    rowOneShows(spare, "NET 3 nodes", three);
    expectComplete(three, "three nodes");
    std::cout << "station: contact committed on one node to it on another, "
              << describeLatencies(latencies) << "\n";

    // MULT is killed just after a Y, perhaps in the middle of its commit or before the record
    // went out; the others log on meanwhile.
    mult.logWithoutWaiting(stationContact(1, next[1]++));
    mult.program().pump(Millis(next[1] % 3 * 5));
    mult.kill();
    for (int i = 0; i < 3; ++i) {
        if (!logEverywhere(run, 0, next[0]++, three, latencies)) return;
        if (!logEverywhere(spare, 2, next[2]++, three, latencies)) return;
    }
    const std::size_t kept = mult.ownLines().size();
    // Started again it resumes its own log, publishes what the stream lacks of it and reads
    // what it missed, each once.
    if (!held(mult.start(why), why)) return;
    const bool caughtUp = waitForAll(
        three,
        [&] {
            return compareRecords(run, mult).empty() && compareRecords(spare, mult).empty() &&
                   compareRecords(mult, run).empty() && compareRecords(mult, spare).empty();
        },
        kArrival);
    expect(caughtUp, "the restarted node did not catch up", &mult.program());
    if (!logEverywhere(mult, 1, next[1]++, three, latencies)) return;
    waitForAll(
        three, [] { return false; }, Millis(500));  // anything sent twice would show now
    expectComplete(three, "after the kill and restart of MULT");
    std::cout << "station: MULT killed with " << kept
              << " contacts in its log, started again: every node holds every contact once\n";
    for (StationNode* node : three) held(node->quit(why), why);
}

}  // namespace

int main(int argc, char** argv) {
    return runStationTest(argc, argv, "station", NatsServer::available(), station);
}
