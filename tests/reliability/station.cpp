/*
 * Drives each station node as a child program on a pseudo-terminal and judges it by its screen and
 * by the files in its folder. A node is started, logs contacts and ends by quit or kill; both
 * endings drop the program handle, so the same node can start again on the same folder. Logging
 * and quitting use that handle unchecked, so a start must come first. The free functions build on
 * this: waitForAll polls a condition while emptying the terminals, and compareRecords sets one
 * node's side file against another's own log.
 */
#include "station.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <thread>

namespace logvane {

StationNode::StationNode(std::string binary, std::string folder, std::string name,
                         const std::vector<std::string>& servers)
    : binary_(std::move(binary)), folder_(std::move(folder)), name_(std::move(name)) {
    ::mkdir(folder_.c_str(), 0755);
    if (servers.empty()) return;  // a computer on its own, no network
    std::string list;
    // The first server opens with a quote and later ones with a comma before it, so a and b become
    // "a", "b", the inside of a TOML array.
    for (const std::string& server : servers)
        list += (list.empty() ? "\"" : ", \"") + server + "\"";
    std::ofstream(folder_ + "/logvane.toml")
        << "[network]\nservers = [" << list << "]\nnode = \"" << name_ << "\"\n";
}

bool StationNode::start(std::string& why) {
    program_ = std::make_unique<PtyProgram>(
        std::vector<std::string>{binary_, "--mute", "TEST", "0"}, folder_);
    // A serial of 0 stands for failure here. The program handle stays set in that case, so
    // running() is still true and the screen can be inspected.
    if (reachEntryLine(*program_, why) == 0) {
        why = name_ + ": " + why;
        return false;
    }
    return true;
}

void StationNode::kill() {
    if (!program_) return;
    program_->signal(SIGKILL);
    // Waiting after the signal reaps the child; the reset that follows makes running() false and
    // drain() do nothing.
    program_->waitExit(kStepTimeout);
    program_.reset();
}

void StationNode::logWithoutWaiting(const Contact& contact) {
    program_->type(contact.typed());
    program_->waitForRow(14, "(Y/N) _", kStepTimeout);
    // Taken just before the Y is typed, so a latency measured from it includes the program's own
    // commit.
    committedAt_ = std::chrono::steady_clock::now();
    program_->type("y");
}

bool StationNode::log(const Contact& contact, std::string& why) {
    // Counted before anything is typed, since the wait below looks for exactly one line more than
    // this.
    const std::size_t before = ownLines().size();
    program_->type(contact.typed());
    if (!program_->waitForRow(14, "(Y/N) _", kStepTimeout)) {
        why = name_ + ": no confirmation question for " + contact.typed();
        return false;
    }
    committedAt_ = std::chrono::steady_clock::now();
    program_->type("y");
    // Whatever serial comes next (the station may hand it out), the entry line is back.
    const bool done = program_->waitFor(
        [&] {
            // The screen is checked first and the log file last, so the file is read from disk
            // just on those polls where the entry line is already back.
            const std::string row = program_->screen().row(14);
            return row.find("Rcvd: # _") != std::string::npos &&
                   row.find("(Y/N)") == std::string::npos && ownLines().size() == before + 1;
        },
        kStepTimeout);
    if (!done) why = name_ + ": the contact " + contact.callsign + " was not logged after Y";
    return done;
}

bool StationNode::quit(std::string& why) {
    program_->type(kF10);
    // If the question never shows, nothing is typed and the wait for the summary below reports the
    // failure.
    if (program_->waitForRow(13, "Are you SURE???", kStepTimeout)) program_->type("y\r");
    if (!program_->waitForRow(15, "Data saved in file:", kStepTimeout)) {
        why = name_ + ": no summary after F10";
        return false;
    }
    program_->type("q");
    const std::optional<int> status = program_->waitExit(kStepTimeout);
    if (!status || shellStatus(*status) != 0) {
        why = name_ + ": the quit did not end the program with 0";
        return false;
    }
    program_.reset();
    return true;
}

std::vector<std::string> StationNode::ownLines() const {
    return readLogFile(folder_ + "/TEST").lines;
}

// Rereads the whole side file on each call. A line "7 LOGVANE1 TEST RUN 3 EDIT ..." becomes
// sequence 7, node RUN, number 3, change EDIT.
std::vector<ReceivedRecord> StationNode::received() const {
    // Each line: the stream's sequence, "LOGVANE1", the log, the node, its number, the line.
    std::vector<ReceivedRecord> records;
    const std::string bytes = readBytes(folder_ + "/TEST.NET");
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) break;  // a line being written
        const std::string line = bytes.substr(at, end - at);
        at = end + 2;
        std::vector<std::string> words;
        std::size_t from = 0;
        // Splits off five words and leaves `from` at the start of the remainder; it turns npos
        // when the line runs out of blanks, and such a line is skipped below.
        for (int i = 0; i < 5 && from != std::string::npos; ++i) {
            const std::size_t blank = line.find(' ', from);
            words.push_back(line.substr(from, blank - from));
            from = blank == std::string::npos ? blank : blank + 1;
        }
        if (words.size() != 5 || from == std::string::npos) continue;
        ReceivedRecord record{std::strtoull(words[0].c_str(), nullptr, 10),
                              words[3],
                              static_cast<std::size_t>(std::atol(words[4].c_str())),
                              "",
                              "",
                              ""};
        std::string rest = line.substr(from);
        for (const char* change : {"EDIT", "DELETE"})
            if (rest == change || rest.starts_with(std::string(change) + " ")) {
                record.change = change;
                // Drops the word and its blank, 5 characters for EDIT; the min covers a record
                // that is the bare word with nothing after it.
                rest.erase(0, std::min(rest.size(), record.change.size() + 1));
            }
        record.line = rest.substr(0, 51);
        // Character 51 is the separator, so what follows the line starts at 52.
        if (rest.size() > 52) record.after = rest.substr(52);
        records.push_back(std::move(record));
    }
    return records;
}

void StationNode::drain() {
    if (program_) program_->pump(Millis(0));
}

// The pipeline's status is grep's: 0 means the refusal "no network" was printed, which makes the
// result false.
bool networkBuilt(const std::string& binary) {
    TempFolder folder("logvane-probe");
    std::ofstream(folder.path() + "/logvane.toml")
        << "[network]\nservers = [\"nats://127.0.0.1:1\"]\nnode = \"PROBE\"\n";
    // A log in a folder that is not there: a build with the network refuses that (status 1)
    // after it has taken the table, one without refuses the table itself.
    const std::string probe = "cd " + folder.path() + " && " + binary +
                              " --mute /nonexistent/TEST 0 </dev/null 2>&1 | grep -q 'no network'";
    return std::system(probe.c_str()) != 0;
}

int runStationTest(int argc, char** argv, const std::string& name, bool haveServer,
                   const std::function<void(const std::string&)>& test) {
    if (argc < 2) {
        std::cerr << "usage: " << argv[0] << " LOGVANE\n";
        return 2;
    }
    if (!haveServer) {
        std::cout << name << ": nats-server missing; skipped\n";
        return 77;
    }
    if (!networkBuilt(argv[1])) {
        std::cout << name << ": the program was built without the station network; skipped\n";
        return 77;
    }
    // An exception from the test is turned into a failed expectation, so it ends in status 1 with
    // its message instead of terminating the process.
    try {
        test(argv[1]);
    } catch (const std::exception& e) {
        expect(false, e.what());
    }
    if (failureCount()) return 1;
    std::cout << name << ": ok\n";
    return 0;
}

// `done` is tested before the deadline, so it runs at least once even with a zero timeout. A
// `done` that is always false makes this a pause during which the terminals are still drained.
// Nodes that are not running may stay in the list.
bool waitForAll(std::vector<StationNode*> nodes, const std::function<bool()>& done,
                Millis timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        for (StationNode* node : nodes) node->drain();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(Millis(2));
    }
}

std::string compareRecords(const StationNode& sender, const StationNode& receiver) {
    const std::vector<std::string> own = sender.ownLines();
    // Keeps every copy under its number, so that duplicates can be counted. Edits and deletions
    // are left out, so this suits logs that were not corrected.
    std::map<std::size_t, std::vector<std::string>> got;
    for (const ReceivedRecord& r : receiver.received())
        if (r.node == sender.name() && r.change.empty()) got[r.number].push_back(r.line);
    std::string problems;
    // Record numbers start at 1, so number n belongs to own[n - 1]. With three contacts logged and
    // 1, 2, 2, 4 received, the problems read "2 2 times; 3 missing; 4 never logged;".
    for (std::size_t n = 1; n <= own.size(); ++n) {
        auto found = got.find(n);
        if (found == got.end())
            problems += " " + std::to_string(n) + " missing;";
        else if (found->second.size() > 1)
            problems +=
                " " + std::to_string(n) + " " + std::to_string(found->second.size()) + " times;";
        else if (found->second.front() != own[n - 1])
            problems += " " + std::to_string(n) + " differs;";
    }
    for (const auto& [n, lines] : got)
        if (n == 0 || n > own.size()) problems += " " + std::to_string(n) + " never logged;";
    if (problems.empty()) return "";
    return receiver.name() + " holds " + sender.name() + "'s " + std::to_string(own.size()) +
           " contacts wrongly:" + problems;
}

// An edit or a deletion of that number counts as well as the contact itself.
bool hasRecord(const StationNode& receiver, const std::string& sender, std::size_t number) {
    for (const ReceivedRecord& r : receiver.received())
        if (r.node == sender && r.number == number) return true;
    return false;
}

// The index sets the digits and n the last two letters: index 0 with n 27 gives serial 28, K1ABB
// and section GA (27 % 7 = 6). The letters repeat after 676 contacts, so n must stay below that
// for calls to be unique.
Contact stationContact(int index, int n) {
    static constexpr const char* kSections[] = {"CT", "EMA", "IL", "STX", "OR", "WWA", "GA"};
    std::string call = "K" + std::to_string(index + 1) + "A";
    call += static_cast<char>('A' + n / 26 % 26);
    call += static_cast<char>('A' + n % 26);
    return {std::to_string(n + 1), "A", call, "72",
            kSections[static_cast<std::size_t>(n + index) % std::size(kSections)]};
}

std::string describeLatencies(std::vector<double> millis) {
    // Needed before the sorting and ranking: an empty list has no last element, and the clamp
    // below would get a lower bound above its upper one.
    if (millis.empty()) return "none measured";
    std::sort(millis.begin(), millis.end());
    // Nearest-rank percentile: for 20 values the median is rank 10 and the 99th percentile is rank
    // 20 (19.8 rounded up), which here equals the worst.
    const auto at = [&](double share) {
        const auto rank =
            static_cast<std::size_t>(std::ceil(share * static_cast<double>(millis.size())));
        return millis[std::clamp<std::size_t>(rank, 1, millis.size()) - 1];
    };
    const auto within =
        std::count_if(millis.begin(), millis.end(), [](double m) { return m <= 1000; });
    char text[160];
    std::snprintf(text, sizeof text,
                  "median %.1f ms, 99th percentile %.1f ms, worst %.1f ms, %ld of %zu within 1 s",
                  at(0.5), at(0.99), millis.back(), static_cast<long>(within), millis.size());
    return text;
}

}  // namespace logvane
