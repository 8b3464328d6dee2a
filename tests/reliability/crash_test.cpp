// Kills the real program with SIGKILL at seeded random moments while it logs a stream of
// contacts, restarts it on the same log each time, and checks after every kill and restart that
// no finished contact is lost, no line is torn, the state file agrees with the log and the
// resume is never refused.
//
// With --radio the program follows hamlib's dummy radio behind a rigctld on the loopback, and
// the frequency file must never hold a contact the log does not.
//
//   logvane_crash_test LOGVANE [--kills N] [--seed S] [--radio]

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "contest_files.h"
#include "operator_steps.h"
#include "pty_program.h"
#include "support/rigctld.h"

using namespace logvane;

namespace {

struct Run {
    std::string binary, folder;
    std::uint32_t seed = 1;
    int kills = 200;
    int life = 0;
    // Calls of contacts whose entry line for the next serial appeared: finished commits.
    std::vector<std::string> finished;
    std::mt19937 random;
    int killsInCommit = 0, killsInTyping = 0, killsInStartup = 0, killsInChange = 0;
    // Kills that fell between the log line and the state file of a commit.
    int stoppedCommits = 0;
    // Kills inside an edit or a deletion that left the old log, the new log with the old state
    // file (start-up finishes it), and both new.
    int changesUndone = 0, changesHalfway = 0, changesDone = 0;

    std::string rigAddress;  // with --radio: where the rigctld listens

    std::vector<std::string> argv() const {
        if (rigAddress.empty()) return {binary, "--mute", "TEST", "0"};
        return {binary, "--mute", "--rig-port", rigAddress, "TEST", "0"};
    }
    // The radio sits on 80 m, so the band question offers 80M and Enter takes it.
    std::string bandKeys() const { return rigAddress.empty() ? "80m\r" : "\r"; }
    std::string logPath() const { return folder + "/TEST"; }
    std::string frequencyPath() const { return folder + "/TEST.FRQ"; }
    std::string statePath() const { return folder + "/TEST.DAT"; }
};

// What the note of an unfinished edit or deletion holds for start-up to write: the state line
// and, after a deletion, the frequency file (".FRQ" and its length on a line, then its bytes).
struct NoteContents {
    std::optional<Counts> counts;
    std::optional<std::string> frequencies;
};

NoteContents readNote(const Run& run) {
    NoteContents contents;
    const std::string note = readBytes(run.logPath() + ".EDT");
    const std::size_t first = note.find('\n');
    const std::size_t second = first == std::string::npos ? first : note.find('\n', first + 1);
    const std::size_t stateEnd = second == std::string::npos ? second : note.find("\r\n", second);
    if (stateEnd == std::string::npos) return contents;
    contents.counts = parseStateCounts(note.substr(second + 1, stateEnd + 2 - second - 1));
    const std::string rest = note.substr(stateEnd + 2);
    if (rest.starts_with(".FRQ ")) {
        const std::size_t end = rest.find('\n');
        const std::size_t size = std::strtoull(rest.c_str() + 5, nullptr, 10);
        if (end != std::string::npos) contents.frequencies = rest.substr(end + 1, size);
    }
    return contents;
}

std::optional<Counts> noteCounts(const Run& run) { return readNote(run).counts; }

// The frequency file's lines by serial (a later line for a serial wins), or the fault of a
// torn file.
struct FrequencyLines {
    std::map<long long, std::string> lines;
    bool torn = false;
};

FrequencyLines frequencyLines(const std::string& bytes) {
    FrequencyLines read;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        read.lines[std::atoll(bytes.substr(start, 4).c_str())] = bytes.substr(start, end - start);
    read.torn = start != bytes.size();
    return read;
}

// The frequency file as the next start will have it: the note's, while a deletion waits there
// for start-up to finish it.
std::string settledFrequencies(const Run& run, bool pending) {
    const NoteContents note = readNote(run);
    if (pending && note.frequencies) return *note.frequencies;
    return readBytes(run.frequencyPath());
}

struct TestFailed {};

[[noreturn]] void fail(const Run& run, const std::string& what, const PtyProgram* program) {
    std::cerr << "FAIL (seed " << run.seed << ", life " << run.life << "): " << what << "\n";
    if (program) std::cerr << "---- screen ----\n" << program->screen().text();
    std::cerr << "---- TEST ----\n"
              << readBytes(run.logPath()) << "---- TEST.DAT ----\n"
              << readBytes(run.statePath());
    if (!run.rigAddress.empty())
        std::cerr << "---- TEST.FRQ ----\n" << readBytes(run.frequencyPath());
    std::cerr << "--------------\n";
    // Thrown, not exited: the programs, the radio's daemon and the folder are cleaned up on the
    // way out.
    throw TestFailed{};
}

// The files as a kill left them: whole lines, the finished contacts in their places, nothing
// lost from before the kill, and a state file that counts either every line or every line but
// the last (a commit stopped between its two writes).
void checkAfterKill(Run& run, const std::vector<std::string>& linesBefore) {
    const LogFileContents log = readLogFile(run.logPath());
    if (!log.fault.empty()) fail(run, "torn log file after the kill: " + log.fault, nullptr);
    if (log.lines.size() < linesBefore.size()) fail(run, "the log lost lines in the kill", nullptr);
    for (std::size_t i = 0; i < linesBefore.size(); ++i)
        if (log.lines[i] != linesBefore[i])
            fail(run, "line " + std::to_string(i + 1) + " changed in the kill", nullptr);
    if (log.contacts.size() < run.finished.size())
        fail(run,
             std::to_string(run.finished.size()) + " contacts finished, the log holds " +
                 std::to_string(log.contacts.size()),
             nullptr);
    for (std::size_t i = 0; i < run.finished.size(); ++i)
        if (log.contacts[i].callsign != run.finished[i])
            fail(
                run,
                "line " + std::to_string(i + 1) + " is not the finished contact " + run.finished[i],
                nullptr);
    const std::size_t n = log.contacts.size();
    // An edit or a deletion stopped after the log's rename, and start-up has not yet finished
    // it from its note.
    const std::optional<Counts> noted = noteCounts(run);
    const bool pending = noted && *noted == recount(log.contacts, n);
    if (!run.rigAddress.empty()) {
        // Whole lines only, each for a contact the log holds: never ahead of the log.
        const FrequencyLines frequencies = frequencyLines(settledFrequencies(run, pending));
        for (const auto& [serial, line] : frequencies.lines)
            if (serial < 1 || serial > static_cast<long long>(log.lines.size()))
                fail(run,
                     "the frequency file holds contact " + std::to_string(serial) +
                         " of a log of " + std::to_string(log.lines.size()),
                     nullptr);
        if (frequencies.torn) fail(run, "torn frequency file after the kill", nullptr);
    }
    if (log.lines.empty() && access(run.statePath().c_str(), F_OK) != 0) return;
    const std::optional<Counts> state = readStateCounts(run.statePath());
    const bool whole = state && *state == recount(log.contacts, n);
    const bool stopped = state && n > 0 && *state == recount(log.contacts, n - 1);
    const bool agrees = whole || stopped || pending;
    if (stopped && !whole) ++run.stoppedCommits;
    if (!agrees)
        fail(run,
             "state file " + describe(state) + " agrees with neither " +
                 describe(recount(log.contacts, n)) + " nor the log without its last line",
             nullptr);
}

// Counts of the panel (multipliers, valid contacts, score) as shown on rows 6 to 8.
Counts panelCounts(const PtyProgram& program, long long serial) {
    auto number = [&](int row, const std::string& label) {
        const std::string text = program.screen().row(row);
        const std::size_t at = text.find(label);
        if (at == std::string::npos) return -1LL;
        std::string digits;  // the panel groups thousands with commas
        for (char c : text.substr(at + label.size()))
            if (c >= '0' && c <= '9') digits += c;
        return digits.empty() ? -1LL : std::stoll(digits);
    };
    return Counts{serial, number(6, "Multipliers:"), number(7, "Valid QSOs:"), number(8, "Score:")};
}

void checkResumed(const Run& run, const PtyProgram& program, long long serial) {
    const LogFileContents log = readLogFile(run.logPath());
    const Counts expected = recount(log.contacts, log.contacts.size());
    const Counts shown = panelCounts(program, serial);
    if (!(shown == expected))
        fail(run, "resumed with " + describe(shown) + ", the log lines give " + describe(expected),
             &program);
}

// The state file follows the update that shows the next contact; it must come level with the
// log before long, and stay so.
void checkStateAgrees(const Run& run, const PtyProgram& program) {
    const LogFileContents log = readLogFile(run.logPath());
    const Counts expected = recount(log.contacts, log.contacts.size());
    std::optional<Counts> state = readStateCounts(run.statePath());
    for (const auto until = std::chrono::steady_clock::now() + kStepTimeout;
         !(state && *state == expected) && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        state = readStateCounts(run.statePath());
    }
    if (!state || !(*state == expected))
        fail(run,
             "after a commit the state file is " + describe(state) + ", the log gives " +
                 describe(expected),
             &program);
}

void sleepMicros(int us) { std::this_thread::sleep_for(std::chrono::microseconds(us)); }

// Line `line` with the received exchange of `c` in its columns, as an edit writes it.
std::string editedLine(std::string line, const Contact& c) {
    auto put = [&](std::size_t at, std::size_t width, std::string value) {
        value.resize(width, ' ');
        line.replace(at, width, value);
    };
    std::string number = c.number;
    if (number.size() < 4) number.insert(0, 4 - number.size(), '0');
    put(19, 4, number);
    put(25, 2, c.precedence);
    put(29, 10, c.callsign);
    put(41, 2, c.check);
    put(45, 6, c.section);
    return line;
}

// After a kill inside an edit or a deletion: the old log or the new one, whole; with the old
// log the old counts and frequencies, with the new log the old counts (start-up then finishes
// the change from its note) or the new ones, and the frequencies of the contacts it keeps.
void checkAfterChangeKill(Run& run, const std::vector<std::string>& before,
                          const std::vector<std::string>& after,
                          const std::string& frequenciesBefore) {
    const LogFileContents log = readLogFile(run.logPath());
    if (!log.fault.empty()) fail(run, "torn log file after the kill: " + log.fault, nullptr);
    const bool isOld = log.lines == before, isNew = log.lines == after;
    if (!isOld && !isNew)
        fail(run, "the kill left a log that is neither the old nor the new", nullptr);
    const std::optional<Counts> state = readStateCounts(run.statePath());
    auto countsOf = [](const std::vector<std::string>& lines) {
        std::string bytes;
        for (const std::string& l : lines) bytes += l + "\r\n";
        const LogFileContents parsed = parseLogFile(bytes);
        return recount(parsed.contacts, parsed.contacts.size());
    };
    const Counts oldCounts = countsOf(before), newCounts = countsOf(after);
    if (isOld && !isNew) {
        if (!state || !(*state == oldCounts))
            fail(run, "the old log with state file " + describe(state), nullptr);
        ++run.changesUndone;
    } else if (state && *state == newCounts) {
        ++run.changesDone;
    } else if (state && *state == oldCounts) {
        const std::optional<Counts> noted = noteCounts(run);
        if (!noted || !(*noted == newCounts))
            fail(run, "the new log with the old state file and a note of " + describe(noted),
                 nullptr);
        ++run.changesHalfway;
    } else {
        fail(run, "the new log with state file " + describe(state), nullptr);
    }
    if (run.rigAddress.empty()) return;
    std::map<long long, std::string> expected = frequencyLines(frequenciesBefore).lines;
    if (isNew)
        std::erase_if(expected, [&](const auto& line) {
            return line.first > static_cast<long long>(after.size());
        });
    // With the new log in place, what the note holds is what the next start writes.
    const FrequencyLines settled = frequencyLines(settledFrequencies(run, isNew && !isOld));
    if (settled.torn || settled.lines != expected)
        fail(run,
             std::string("the ") + (isOld ? "old" : "new") +
                 " log with frequencies that are neither the old nor the new",
             nullptr);
}

// An edit of one of the last contacts or the deletion of the last one, killed at a random
// moment after its Y.
void killInChange(Run& run, PtyProgram& program, ContactStream& contacts, int changeMicros) {
    ++run.killsInChange;
    const std::vector<std::string> before = readLogFile(run.logPath()).lines;
    const std::string frequenciesBefore = readBytes(run.frequencyPath());
    std::vector<std::string> after = before;
    program.type(kUp);
    if (!program.waitForRow(11, "Esc back", kStepTimeout)) fail(run, "no browse", &program);
    if (std::uniform_int_distribution<int>(0, 2)(run.random) == 0) {
        after.pop_back();
        program.type(kDelete);
    } else {
        const std::size_t back = std::uniform_int_distribution<std::size_t>(
            0, std::min<std::size_t>(before.size() - 1, 12))(run.random);
        for (std::size_t i = 0; i < back; ++i) program.type(kUp);
        const Contact c = contacts.next();
        after[before.size() - 1 - back] = editedLine(before[before.size() - 1 - back], c);
        program.type("\r");
        if (!program.waitForRow(14, "Rcvd: # ", kStepTimeout)) fail(run, "no edit", &program);
        std::string keys;
        for (int i = 0; i < 30; ++i) keys += kBackspace;
        program.type(keys + c.typed());
    }
    if (!program.waitForRow(15, "(Y/N) _", kStepTimeout)) fail(run, "no question", &program);
    program.type("y");
    sleepMicros(std::uniform_int_distribution<int>(0, changeMicros)(run.random));
    program.signal(SIGKILL);
    if (!program.waitExit(kStepTimeout)) fail(run, "SIGKILL did not end the program", &program);
    checkAfterChangeKill(run, before, after, frequenciesBefore);
    run.finished.clear();
    for (const LoggedContact& c : readLogFile(run.logPath()).contacts)
        run.finished.push_back(c.callsign);
}

// One life of the program: start, resume, log contacts, die by SIGKILL at a chosen moment.
void live(Run& run, ContactStream& contacts, int commitMicros) {
    PtyProgram program(run.argv(), run.folder);
    const int plan = std::uniform_int_distribution<int>(0, 99)(run.random);
    const int contactsBefore = std::uniform_int_distribution<int>(0, 3)(run.random);
    auto killNow = [&] {
        const std::vector<std::string> before = readLogFile(run.logPath()).lines;
        program.signal(SIGKILL);
        if (!program.waitExit(kStepTimeout)) fail(run, "SIGKILL did not end the program", &program);
        checkAfterKill(run, before);
        // A contact whose commit the kill cut after its line was written stays logged; from
        // here on it must survive like the others.
        run.finished.clear();
        for (const LoggedContact& c : readLogFile(run.logPath()).contacts)
            run.finished.push_back(c.callsign);
    };

    if (plan < 15) {
        // Anywhere in start-up: the title, the questions, the band, the loading of the log.
        ++run.killsInStartup;
        if (!program.waitForRow(24, "Press any key", kStepTimeout))
            fail(run, "no title screen", &program);
        program.type("x");
        if (std::uniform_int_distribution<int>(0, 1)(run.random)) {
            program.waitForRow(22, "Initial Band Selection", kStepTimeout);
            program.type(run.bandKeys());
        }
        sleepMicros(std::uniform_int_distribution<int>(0, 20000)(run.random));
        killNow();
        return;
    }

    std::string why;
    long long serial = reachEntryLine(program, why, run.bandKeys());
    if (serial == 0) fail(run, "resume failed: " + why, &program);
    const std::size_t lines = readLogFile(run.logPath()).lines.size();
    if (serial != static_cast<long long>(lines) + 1)
        fail(run,
             "resumed at serial " + std::to_string(serial) + " with " + std::to_string(lines) +
                 " log lines",
             &program);
    checkResumed(run, program, serial);

    for (int i = 0; i < contactsBefore; ++i) {
        const Contact c = contacts.next();
        if (!enterContact(program, c, why) || !confirmContact(program, serial, why))
            fail(run, why, &program);
        run.finished.push_back(c.callsign);
        ++serial;
        checkStateAgrees(run, program);
    }

    if (plan >= 55 && plan < 70 && serial > 1) {
        killInChange(run, program, contacts, 2 * commitMicros);
        return;
    }
    const Contact last = contacts.next();
    if (plan < 65) {
        // Inside the commit: between Y and the next entry line.
        ++run.killsInCommit;
        if (!enterContact(program, last, why)) fail(run, why, &program);
        program.type("y");
        sleepMicros(std::uniform_int_distribution<int>(0, commitMicros)(run.random));
    } else {
        // While the exchange is typed or waits for its confirmation.
        ++run.killsInTyping;
        const std::string keys = last.typed();
        const std::size_t upTo =
            std::uniform_int_distribution<std::size_t>(0, keys.size())(run.random);
        program.type(keys.substr(0, upTo));
        sleepMicros(std::uniform_int_distribution<int>(0, 5000)(run.random));
    }
    killNow();
}

// The commit time on this disk, so that kills inside the commit spread over all of it.
int measureCommitMicros(Run& run, ContactStream& contacts) {
    PtyProgram program(run.argv(), run.folder);
    std::string why;
    long long serial = reachEntryLine(program, why, run.bandKeys());
    if (serial == 0) fail(run, "first start failed: " + why, &program);
    long long total = 0;
    const int n = 5;
    for (int i = 0; i < n; ++i) {
        const Contact c = contacts.next();
        if (!enterContact(program, c, why)) fail(run, why, &program);
        const auto start = std::chrono::steady_clock::now();
        if (!confirmContact(program, serial, why)) fail(run, why, &program);
        total += std::chrono::duration_cast<std::chrono::microseconds>(
                     std::chrono::steady_clock::now() - start)
                     .count();
        run.finished.push_back(c.callsign);
        ++serial;
        checkStateAgrees(run, program);
    }
    program.signal(SIGKILL);
    program.waitExit(kStepTimeout);
    return static_cast<int>(total / n) + 500;
}

int runCrashTest(int argc, char** argv);

}  // namespace

int main(int argc, char** argv) {
    try {
        return runCrashTest(argc, argv);
    } catch (const TestFailed&) {
        return 1;
    }
}

namespace {

int runCrashTest(int argc, char** argv) {
    Run run;
    bool radio = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--kills" && i + 1 < argc)
            run.kills = std::atoi(argv[++i]);
        else if (arg == "--radio")
            radio = true;
        else if (arg == "--seed" && i + 1 < argc)
            run.seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else
            run.binary = arg;
    }
    if (run.binary.empty()) {
        std::cerr << "usage: logvane_crash_test LOGVANE [--kills N] [--seed S]\n";
        return 2;
    }
    std::optional<testing::Rigctld> rigctld;
    if (radio) {
        if (!testing::Rigctld::available()) {
            std::cout << "crash: rigctld or rigctl missing; skipped\n";
            return 77;
        }
        rigctld.emplace();
        if (!rigctld->command("F 3525000") || !rigctld->command("M CW 500")) {
            std::cerr << "crash: rigctl could not tune the dummy radio\n";
            return 1;
        }
        run.rigAddress = rigctld->address();
    }
    TempFolder folder("logvane-crash");
    run.folder = folder.path();
    run.random.seed(run.seed);
    ContactStream contacts(run.seed);

    const int commitMicros = measureCommitMicros(run, contacts);
    for (run.life = 1; run.life <= run.kills; ++run.life) live(run, contacts, commitMicros);

    // A last orderly life: resume, quit, and the log rewritten at quit still holds everything.
    PtyProgram program(run.argv(), run.folder);
    std::string why;
    const long long serial = reachEntryLine(program, why, run.bandKeys());
    if (serial == 0) fail(run, "last resume failed: " + why, &program);
    checkResumed(run, program, serial);
    const std::size_t lines = readLogFile(run.logPath()).lines.size();
    program.type(kF10);
    if (!program.waitForRow(13, "Are you SURE???", kStepTimeout))
        fail(run, "no quit question", &program);
    program.type("y\r");
    if (!program.waitForRow(15, "Data saved in file:", kStepTimeout))
        fail(run, "no summary", &program);
    program.type("q");
    const std::optional<int> status = program.waitExit(kStepTimeout);
    if (!status || shellStatus(*status) != 0)
        fail(run, "the quit did not end with status 0", &program);
    if (!run.rigAddress.empty() && readBytes(run.frequencyPath()).empty())
        fail(run, "no contact got its frequency", nullptr);
    const LogFileContents log = readLogFile(run.logPath());
    if (!log.fault.empty() || log.lines.size() != lines)
        fail(run, "the log rewritten at quit lost or tore lines", nullptr);
    for (std::size_t i = 0; i < run.finished.size(); ++i)
        if (log.contacts[i].callsign != run.finished[i])
            fail(run, "quit lost " + run.finished[i], nullptr);

    std::cout << "crash: " << run.kills << " kills (" << run.killsInCommit << " in a commit, "
              << run.killsInTyping << " while typing, " << run.killsInStartup << " in start-up, "
              << run.killsInChange << " in an edit or a deletion; " << run.stoppedCommits
              << " between a log line and its state file; changes " << run.changesUndone
              << " undone, " << run.changesHalfway << " finished at start-up, " << run.changesDone
              << " done), " << lines << " contacts logged, " << run.finished.size()
              << " seen finished, commit about " << commitMicros - 500 << " us; seed " << run.seed
              << (run.rigAddress.empty() ? "" : "; radio connected") << ": ok\n";
    return 0;
}

}  // namespace
