// Two nodes of one station, the real program under pseudo-terminals, against a nats-server that
// this test starts on a free loopback port: the operator a node names travels with each of its
// contacts to the other node and is kept on both sides; a restart under another operator (the
// way the operator changes during a contest) keeps the earlier contacts' operator and gives the
// next contacts the new one.
//
//   logvane_station_operator_test LOGVANE

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "station.h"
#include "support/nats_server.h"

using namespace logvane;
using logvane::testing::NatsServer;

namespace {

constexpr Millis kArrival{30000};

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeConfig(const StationNode& node, const std::string& server, const std::string& call) {
    std::ofstream(node.folder() + "/logvane.toml")
        << "[network]\nservers = [\"" << server << "\"]\nnode = \"" << node.name() << "\"\n"
        << (call.empty() ? "" : "operator_call = \"" + call + "\"\n");
}

// The side file line of `node`'s record `number` as `receiver` keeps it, empty when none.
std::string sideLine(const StationNode& receiver, const std::string& node, std::size_t number) {
    std::istringstream lines(fileText(receiver.folder() + "/TEST.NET"));
    const std::string marker = " TEST " + node + " " + std::to_string(number) + " ";
    for (std::string line; std::getline(lines, line);)
        if (line.find(marker) != std::string::npos) return line;
    return "";
}

void theOperatorTravelsWithEachContact(const std::string& binary) {
    TempFolder folder("logvane-station-operator");
    NatsServer server(folder.path() + "/store");
    StationNode run(binary, folder.path() + "/run", "RUN", {server.url()});
    StationNode mult(binary, folder.path() + "/mult", "MULT", {server.url()});
    writeConfig(mult, server.url(), "n2bb");
    const std::vector<StationNode*> all = {&run, &mult};
    std::string why;
    for (StationNode* node : all)
        if (!node->start(why)) return expect(false, why, &node->program());
    // Each node's first serial is claimed before it logs, so RUN's file holds a claimed one.
    const auto claimed = [](StationNode& node) {
        return node.program().screen().row(14)[0] == ' ';
    };
    if (!waitForAll(
            all, [&] { return claimed(run) && claimed(mult); }, kArrival))
        return expect(false, "a first serial stayed unconfirmed with the server up",
                      &run.program());

    if (!mult.log(Contact{"1", "a", "w1aw", "22", "ema"}, why))
        return expect(false, why, &mult.program());
    if (!run.log(Contact{"2", "a", "k1abc", "11", "ct"}, why))
        return expect(false, why, &run.program());
    bool arrived = waitForAll(
        all, [&] { return !sideLine(run, "MULT", 1).empty() && !sideLine(mult, "RUN", 1).empty(); },
        kArrival);
    if (!arrived) return expect(false, "the contacts did not reach the other node", &run.program());
    const std::string first = sideLine(run, "MULT", 1);
    expect(first.find(" @N2BB LOGVANE1 TEST MULT 1 ") != std::string::npos,
           "RUN keeps MULT's first contact without its operator: " + first);
    expect(sideLine(mult, "RUN", 1).find('@') == std::string::npos,
           "MULT keeps an operator for RUN, which names none: " + sideLine(mult, "RUN", 1));

    // Another operator takes over MULT: quit, name the new one, start again.
    if (!mult.quit(why)) return expect(false, why, &mult.program());
    writeConfig(mult, server.url(), "W9XX");
    const auto before = std::chrono::steady_clock::now();
    if (!mult.start(why)) return expect(false, why, &mult.program());
    const double resumed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    if (!mult.log(Contact{"3", "a", "n5dx", "33", "ntx"}, why))
        return expect(false, why, &mult.program());
    arrived = waitForAll(
        all, [&] { return !sideLine(run, "MULT", 2).empty(); }, kArrival);
    if (!arrived) return expect(false, "MULT's second contact never reached RUN", &run.program());
    expect(sideLine(run, "MULT", 2).find(" @W9XX LOGVANE1 TEST MULT 2 ") != std::string::npos,
           "RUN keeps MULT's second contact without its new operator: " + sideLine(run, "MULT", 2));
    expect(sideLine(run, "MULT", 1) == first, "MULT's first contact changed at RUN");

    // MULT's own file keeps each contact's operator; RUN's, with none named, is as before.
    const std::string sent = fileText(mult.folder() + "/TEST.SNT");
    std::istringstream lines(sent);
    std::vector<std::string> operators;
    for (std::string line; std::getline(lines, line);)
        operators.push_back(line.substr(line.find_last_of(',') + 1));
    expect(operators == std::vector<std::string>{"N2BB\r", "W9XX\r"},
           "MULT's TEST.SNT does not keep each contact's operator:\n" + sent);
    const std::string own = fileText(run.folder() + "/TEST.SNT");
    expect(own.size() == 13 && own.substr(4, 1) == "," && own.substr(9) == ",C\r\n",
           "RUN's TEST.SNT is not the plain line of a node without an operator: " + own);
    for (StationNode* node : all)
        if (!node->quit(why)) return expect(false, why, &node->program());
    std::cout << "station operator: MULT resumed under its new operator in " << resumed << " s\n";
}

}  // namespace

int main(int argc, char** argv) {
    return runStationTest(argc, argv, "station operator", NatsServer::available(),
                          theOperatorTravelsWithEachContact);
}
