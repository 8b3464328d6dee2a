// The station's one serial sequence with the real program: two nodes under pseudo-terminals
// log in turns against a nats-server they share. While it answers, no serial is sent twice and
// none is marked; with the server killed both log on and mark what they take; once it is back,
// every serial both sent is one that at least one of them had marked, and both name it on
// row 13. Each contact's Send line is read before it is typed and compared with what the node
// wrote down for it.
//
//   logvane_station_serials_test LOGVANE

#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "station.h"
#include "support/nats_server.h"

using namespace logvane;
using logvane::testing::NatsServer;

namespace {

constexpr Millis kArrival{30000};

// The node's DataFile.SNT: serial to mark ('C' claimed, 'U' unconfirmed).
std::map<long long, char> sentSerials(const StationNode& node) {
    std::ifstream in(node.folder() + "/TEST.SNT", std::ios::binary);
    std::map<long long, char> sent;
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t first = line.find(','), second = line.rfind(',');
        if (first == std::string::npos || second <= first + 1 || second + 1 >= line.size())
            continue;
        sent[std::stoll(line.substr(first + 1, second - first - 1))] = line[second + 1];
    }
    return sent;
}

// The serials a row 13 message names as sent twice.
std::set<long long> namedTwice(const std::string& row) {
    std::set<long long> named;
    std::size_t at = row.find("Serial");
    if (at == std::string::npos || row.find("sent") == std::string::npos) return named;
    std::istringstream words(row.substr(at));
    for (std::string word; words >> word;)
        if (word.size() >= 4 && word.find_first_not_of("0123456789") == std::string::npos)
            named.insert(std::stoll(word));
    return named;
}

struct Node {
    StationNode& node;
    int index;
    int next;
};

// Reads the Send line, logs the next contact and checks the node wrote down what it showed.
// With `claimed` the operator waits for the serial to lose its mark first, as the server
// answers.
bool logOne(Node& n, bool claimed) {
    PtyProgram& program = n.node.program();
    std::string why;
    if (!held(program.waitForRow(14, "Send: # ", kStepTimeout), n.node.name() + ": no Send line",
              &program))
        return false;
    if (claimed)
        held(program.waitFor([&] { return program.screen().row(14)[0] == ' '; }, kArrival),
             n.node.name() + "'s serial stayed unconfirmed with the server up", &program);
    const std::string row = program.screen().row(14);
    const long long serial = std::stoll(row.substr(row.find("Send: # ") + 8, 6));
    const bool marked = row[0] == '?';
    if (!held(n.node.log(stationContact(n.index, n.next++), why), why, &program)) return false;
    // A marked guess may give way to a claim that comes before the first key is read.
    const std::map<long long, char> sent = sentSerials(n.node);
    const auto found = sent.find(serial);
    held(marked || (found != sent.end() && found->second == 'C'),
         n.node.name() + " showed " + std::to_string(serial) + " but wrote down otherwise",
         &program);
    return true;
}

bool turns(Node& a, Node& b, int count, bool claimed) {
    for (int i = 0; i < count; ++i)
        if (!logOne(a, claimed) || !logOne(b, claimed)) return false;
    return true;
}

void serials(const std::string& binary) {
    TempFolder folder("logvane-serials");
    NatsServer server(folder.path() + "/store");
    StationNode run(binary, folder.path() + "/run", "RUN", {server.url()});
    StationNode mult(binary, folder.path() + "/mult", "MULT", {server.url()});
    std::vector<StationNode*> both = {&run, &mult};
    std::string why;
    if (!held(run.start(why), why) || !held(mult.start(why), why)) return;
    Node a{run, 0, 0}, b{mult, 1, 0};
    // The first serial of each is claimed within moments of the start.
    for (StationNode* node : both)
        held(waitForAll(
                 both, [&] { return node->program().screen().row(14)[0] == ' '; }, kArrival),
             node->name() + "'s first serial was never confirmed", &node->program());

    if (!turns(a, b, 5, true)) return;
    std::map<long long, char> runSent = sentSerials(run), multSent = sentSerials(mult);
    for (const auto& [serial, mark] : runSent) {
        expect(mark == 'C', "RUN sent " + std::to_string(serial) + " unconfirmed, server up");
        expect(!multSent.count(serial), "both sent " + std::to_string(serial) + ", server up");
    }
    for (const auto& [serial, mark] : multSent)
        expect(mark == 'C', "MULT sent " + std::to_string(serial) + " unconfirmed, server up");

    // Killed: both go on, and once their claims ahead are used they mark what they take.
    server.kill();
    if (!turns(a, b, 4, false)) return;
    runSent = sentSerials(run);
    multSent = sentSerials(mult);
    const auto unconfirmed = [](const std::map<long long, char>& sent) {
        return std::count_if(sent.begin(), sent.end(),
                             [](const auto& e) { return e.second == 'U'; });
    };
    expect(unconfirmed(runSent) > 0 && unconfirmed(multSent) > 0,
           "four contacts each without the server, and none marked");
    std::set<long long> twice;
    for (const auto& [serial, mark] : runSent)
        if (multSent.count(serial)) {
            twice.insert(serial);
            expect(mark == 'U' || multSent[serial] == 'U',
                   "both sent " + std::to_string(serial) + " and both had it from the server");
        }

    // Back: each node names every serial both sent, and claims again.
    server.start();
    std::set<long long> saidBy[2];
    const bool named = waitForAll(
        both,
        [&] {
            for (int i = 0; i < 2; ++i)
                for (long long s : namedTwice(both[i]->program().screen().row(13)))
                    saidBy[i].insert(s);
            return std::includes(saidBy[0].begin(), saidBy[0].end(), twice.begin(), twice.end()) &&
                   std::includes(saidBy[1].begin(), saidBy[1].end(), twice.begin(), twice.end()) &&
                   compareRecords(run, mult).empty() && compareRecords(mult, run).empty();
        },
        kArrival);
    held(named, "after the server came back, the serials sent twice were not all named",
         &run.program());
    for (StationNode* node : both)
        held(waitForAll(
                 both, [&] { return node->program().screen().row(14)[0] == ' '; }, kArrival),
             node->name() + " claimed no serial after the server came back", &node->program());
    if (!turns(a, b, 1, true)) return;
    expect(sentSerials(run).rbegin()->second == 'C' && sentSerials(mult).rbegin()->second == 'C',
           "the contacts after the server came back were not sent claimed serials");
    std::printf(
        "serials: %zu and %zu contacts, %zu serials sent twice while the server was "
        "gone, each named on both nodes\n",
        sentSerials(run).size(), sentSerials(mult).size(), twice.size());
    for (StationNode* node : both) held(node->quit(why), why);
}

}  // namespace

int main(int argc, char** argv) {
    return runStationTest(argc, argv, "serials", NatsServer::available(), serials);
}
