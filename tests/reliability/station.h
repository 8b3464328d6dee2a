#pragma once
// Several nodes of one station, each the real program under a pseudo-terminal in a folder of
// its own with a logvane.toml whose [network] table names the station's servers: log contacts
// on any of them, kill one and start it again, and read back from outside what each holds (its
// own log, and the other nodes' contacts in its side file).

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contest_files.h"
#include "operator_steps.h"
#include "pty_program.h"

namespace logvane {

// One record of another node as a node's side file keeps it.
struct ReceivedRecord {
    unsigned long long sequence = 0;
    std::string node;
    std::size_t number = 0;
    std::string change;  // "" for a contact logged, else the word before its line (EDIT, DELETE)
    std::string line;    // the log line, 51 characters
    std::string after;   // what follows the line (the serial it was sent, when one is given)
};

class StationNode {
  public:
    // The node `name` ("RUN") in `folder` (made here) of the log TEST, reaching `servers`; with
    // no servers, a computer on its own.
    StationNode(std::string binary, std::string folder, std::string name,
                const std::vector<std::string>& servers);
    const std::string& name() const { return name_; }
    const std::string& folder() const { return folder_; }
    bool running() const { return program_ != nullptr; }
    PtyProgram& program() { return *program_; }

    // Starts the program and takes it to the entry line; false with `why` set.
    bool start(std::string& why);
    // SIGKILL, as a machine dying would; reaped.
    void kill();
    // Types the contact, answers Y and waits until the own log holds one line more and the
    // entry line is back; false with `why` set. The moment of the Y is kept in `committedAt`.
    bool log(const Contact& contact, std::string& why);
    // Types the contact and Y and returns at once (for a kill in the middle of a commit).
    void logWithoutWaiting(const Contact& contact);
    // F10, Y, Enter, a key: the program ends with 0; false with `why` set.
    bool quit(std::string& why);

    // The own log's lines, and the other nodes' records in the side file, as on disk now.
    std::vector<std::string> ownLines() const;
    std::vector<ReceivedRecord> received() const;
    std::chrono::steady_clock::time_point committedAt() const { return committedAt_; }
    // Reads the program's output without waiting, so that a node never blocks on its terminal.
    void drain();

  private:
    std::string binary_, folder_, name_;
    std::unique_ptr<PtyProgram> program_;
    std::chrono::steady_clock::time_point committedAt_;
};

// True when the program was built with the station network (probed by a start it refuses).
bool networkBuilt(const std::string& binary);

// A station test's main: `test` is run on the program named by the first argument, unless
// nats-server (`haveServer`) or the program's network is missing (77); 1 when anything failed.
// `name` starts the lines it prints.
int runStationTest(int argc, char** argv, const std::string& name, bool haveServer,
                   const std::function<void(const std::string&)>& test);

// Pumps every running node until `done` holds or `timeout` passes; true when it held.
bool waitForAll(std::vector<StationNode*> nodes, const std::function<bool()>& done, Millis timeout);

// Empty when `receiver` holds every contact of `sender`'s own log exactly once, each with the
// same line; else what is missing, doubled or different. Edits and deletions are not counted.
std::string compareRecords(const StationNode& sender, const StationNode& receiver);
// True when `receiver` has `sender`'s record `number` in its side file.
bool hasRecord(const StationNode& receiver, const std::string& sender, std::size_t number);

// Unique contacts for node `index` (no call logged twice anywhere in the station).
Contact stationContact(int index, int n);

// Milliseconds, and a line of figures for them: "median 12.3 ms, 99th percentile 40 ms, worst
// 41 ms, 20 of 20 within 1 s".
std::string describeLatencies(std::vector<double> millis);

}  // namespace logvane
