// Two nodes of one station, the real program under pseudo-terminals, against a nats-server that
// this test starts on a free loopback port: what one node logs shows on the other's screen, in
// its last five with the node's name after the section and in its counts, and a call both
// nodes logged counts once on both.
//
//   logvane_station_screen_test LOGVANE

#include <iostream>
#include <string>
#include <vector>

#include "station.h"
#include "support/nats_server.h"

using namespace logvane;
using logvane::testing::NatsServer;

namespace {

constexpr Millis kArrival{30000};

bool shows(StationNode& node, int row, const std::string& text, std::vector<StationNode*> all) {
    const bool ok = waitForAll(
        all, [&] { return node.program().screen().row(row).find(text) != std::string::npos; },
        kArrival);
    expect(ok, node.name() + "'s row " + std::to_string(row) + " never showed \"" + text + "\"",
           &node.program());
    return ok;
}

void eachNodeShowsTheOthersContacts(const std::string& binary) {
    TempFolder folder("logvane-station-screen");
    NatsServer server(folder.path() + "/store");
    StationNode run(binary, folder.path() + "/run", "RUN", {server.url()});
    StationNode mult(binary, folder.path() + "/mult", "MULT", {server.url()});
    const std::vector<StationNode*> all = {&run, &mult};
    std::string why;
    for (StationNode* node : all)
        if (!node->start(why)) return expect(false, why, &node->program());

    if (!run.log(Contact{"1", "a", "k1abc", "11", "ct"}, why))
        return expect(false, why, &run.program());
    // The newest line of MULT's last five: RUN's serial, the exchange, RUN's name.
    if (!shows(mult, 10, "0001  0001  A   K1ABC       11  CT  RUN", all)) return;
    shows(mult, 7, "Valid QSOs:        1", all);
    shows(mult, 6, "Multipliers:       1", all);

    // MULT logs the same station again: a station duplicate, counted on neither screen.
    if (!mult.log(Contact{"2", "a", "k1abc", "22", "ema"}, why))
        return expect(false, why, &mult.program());
    // Both show it under the serial MULT sent, claimed from the station's one sequence.
    const std::string line = "0002  A   K1ABC       22  EMA MUL";
    if (!shows(mult, 10, line, all)) return;
    const std::string row = mult.program().screen().row(10);
    const std::string sent = row.substr(row.find(line) - 6, 6);
    if (!shows(run, 10, sent + line, all)) return;
    shows(run, 7, "Valid QSOs:        1", all);
    shows(mult, 7, "Valid QSOs:        1", all);
}

}  // namespace

int main(int argc, char** argv) {
    return runStationTest(argc, argv, "station screen", NatsServer::available(),
                          eachNodeShowsTheOthersContacts);
}
