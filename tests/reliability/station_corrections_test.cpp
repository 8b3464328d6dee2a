// Two nodes of one station, the real program under pseudo-terminals, and corrections that wait
// for a server that is gone: node RUN edits one contact and deletes another while nats-server is
// down, and is killed (-9) before the server is back. Started again, it publishes what the
// stream lacks of its log, and MULT ends up with RUN's contacts as they are now, each change
// received once, the old calls off its screen.
//
//   logvane_station_corrections_test LOGVANE

#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "station.h"
#include "support/nats_server.h"

using namespace logvane;
using logvane::testing::NatsServer;

namespace {

constexpr Millis kArrival{30000};

// `sender`'s contacts as `receiver` holds them now: its side file's records of that node
// applied in order, an edit in place of the contact, a deletion removing it.
std::map<std::size_t, std::string> viewOf(const StationNode& receiver, const std::string& sender) {
    std::map<std::size_t, std::string> view;
    for (const ReceivedRecord& r : receiver.received()) {
        if (r.node != sender) continue;
        if (r.change == "DELETE")
            view.erase(r.number);
        else
            view[r.number] = r.line;
    }
    return view;
}

// The records of `sender` in `receiver`'s side file that changed nothing there: a state it
// already held, or the deletion of a contact it did not hold.
std::size_t repeats(const StationNode& receiver, const std::string& sender) {
    std::map<std::size_t, std::string> view;
    std::size_t count = 0;
    for (const ReceivedRecord& r : receiver.received()) {
        if (r.node != sender) continue;
        const auto found = view.find(r.number);
        if (r.change == "DELETE") {
            if (found == view.end())
                ++count;
            else
                view.erase(found);
        } else {
            if (found != view.end() && found->second == r.line) ++count;
            view[r.number] = r.line;
        }
    }
    return count;
}

bool viewMatches(const StationNode& receiver, const StationNode& sender) {
    const std::vector<std::string> own = sender.ownLines();
    std::map<std::size_t, std::string> want;
    for (std::size_t n = 1; n <= own.size(); ++n) want[n] = own[n - 1];
    return viewOf(receiver, sender.name()) == want;
}

// The lines of `node`'s side file that note its own records coming back: "SEQUENCE - ...".
std::size_t ownMarks(const StationNode& node) {
    std::ifstream in(node.folder() + "/TEST.NET");
    std::size_t marks = 0;
    for (std::string line; std::getline(in, line);) {
        const std::size_t blank = line.find(' ');
        if (blank != std::string::npos && line.compare(blank, 2, " -") == 0) ++marks;
    }
    return marks;
}

bool screenHas(StationNode& node, const std::string& text) {
    const VtScreen& screen = node.program().screen();
    for (int row = 1; row <= screen.rows(); ++row)
        if (screen.row(row).find(text) != std::string::npos) return true;
    return false;
}

// Answers the change's question with Y and waits until the log has changed and the entry line
// is back.
bool confirmChange(StationNode& node, const std::string& what) {
    PtyProgram& program = node.program();
    if (!held(program.waitForRow(15, "(Y/N) _", kStepTimeout), "no question for the " + what,
              &program))
        return false;
    const std::vector<std::string> before = node.ownLines();
    program.type("y");
    return held(program.waitFor(
                    [&] {
                        return node.ownLines() != before &&
                               program.screen().row(14).find("Rcvd: # _") != std::string::npos &&
                               program.screen().row(11).find("Esc back") == std::string::npos;
                    },
                    kStepTimeout),
                "the " + what + " was not saved", &program);
}

// Browses up to the contact `back` places before the last and saves it as `contact`.
bool edit(StationNode& node, int back, const Contact& contact) {
    PtyProgram& program = node.program();
    program.type(kUp);
    if (!held(program.waitForRow(11, "Esc back", kStepTimeout), "no browse", &program))
        return false;
    for (int i = 0; i < back; ++i) program.type(kUp);
    program.type("\r");
    if (!held(program.waitForRow(14, "Rcvd: # ", kStepTimeout), "no edit", &program)) return false;
    std::string keys;
    for (int i = 0; i < 30; ++i) keys += kBackspace;
    program.type(keys + contact.typed());
    return confirmChange(node, "edit");
}

bool deleteLast(StationNode& node) {
    PtyProgram& program = node.program();
    program.type(kUp);
    if (!held(program.waitForRow(11, "Esc back", kStepTimeout), "no browse", &program))
        return false;
    program.type(kDelete);
    return confirmChange(node, "deletion");
}

void corrections(const std::string& binary) {
    TempFolder folder("logvane-corrections");
    NatsServer server(folder.path() + "/store");
    StationNode run(binary, folder.path() + "/run", "RUN", {server.url()});
    StationNode mult(binary, folder.path() + "/mult", "MULT", {server.url()});
    std::vector<StationNode*> both = {&run, &mult};
    std::string why;
    if (!held(run.start(why), why) || !held(mult.start(why), why)) return;
    for (int n = 0; n < 3; ++n)
        if (!held(run.log(stationContact(0, n), why), why, &run.program())) return;
    // Every contact on MULT, and back on RUN (so the stream's copy is known to it).
    if (!held(waitForAll(
                  both, [&] { return viewMatches(mult, run) && ownMarks(run) >= 3; }, kArrival),
              "RUN's contacts did not reach MULT and come back to RUN", &run.program()))
        return;

    server.kill();
    if (!held(
            waitForAll(
                both,
                [&] { return run.program().screen().row(1).find("NET off") != std::string::npos; },
                kArrival),
            "RUN never showed NET off", &run.program()))
        return;
    const Contact edited = stationContact(0, 40);
    const std::string firstCall = stationContact(0, 0).callsign;
    const std::string lastCall = stationContact(0, 2).callsign;
    if (!edit(run, 2, edited) || !deleteLast(run)) return;
    const std::vector<std::string> corrected = run.ownLines();
    held(corrected.size() == 2 && corrected[0].find(edited.callsign) != std::string::npos,
         "RUN's log does not hold the edit and the deletion", &run.program());
    run.kill();

    server.start();
    if (!held(run.start(why), why)) return;
    const bool arrived = waitForAll(
        both,
        [&] {
            return viewMatches(mult, run) && !screenHas(mult, firstCall + " ") &&
                   !screenHas(mult, lastCall + " ") && screenHas(mult, edited.callsign + " ");
        },
        kArrival);
    held(arrived,
         "MULT never got the corrections RUN saved while the server was down: it holds " +
             std::to_string(viewOf(mult, "RUN").size()) + " of RUN's contacts",
         &mult.program());
    waitForAll(
        both, [] { return false; }, Millis(1500));  // a correction sent twice would show now
    std::size_t edits = 0, deletions = 0;
    for (const ReceivedRecord& r : mult.received()) {
        if (r.node != "RUN") continue;
        if (r.change == "EDIT") ++edits;
        if (r.change == "DELETE") ++deletions;
    }
    expect(edits == 1 && deletions == 1, "MULT received RUN's edit " + std::to_string(edits) +
                                             " times and its deletion " +
                                             std::to_string(deletions) + " times");
    expect(viewMatches(mult, run) && repeats(mult, "RUN") == 0,
           "MULT's view of RUN changed afterwards, or a record came twice");
    expect(run.program().screen().row(13).find("refused") == std::string::npos,
           "RUN refused something of its own: " + run.program().screen().row(13), &run.program());

    // Once more after a quit, which marks the end of the run on the last contact: that mark
    // goes out with the next start, and nothing else again.
    held(run.quit(why), why);
    if (!held(run.start(why), why)) return;
    held(waitForAll(
             both, [&] { return viewMatches(mult, run); }, kArrival),
         "MULT's view of RUN differs from RUN's log after a quit and a start", &mult.program());
    waitForAll(
        both, [] { return false; }, Millis(1500));
    expect(repeats(mult, "RUN") == 0 && viewMatches(mult, run),
           "after a quit and a start MULT got " + std::to_string(repeats(mult, "RUN")) +
               " of RUN's records twice");
    std::cout << "corrections: an edit and a deletion saved with the server down and the node "
                 "killed reached the other node once after its restart\n";
    for (StationNode* node : both) held(node->quit(why), why);
}

}  // namespace

int main(int argc, char** argv) {
    return runStationTest(argc, argv, "corrections", NatsServer::available(), corrections);
}
