// Figures of the real program under a pseudo-terminal, each against its floor, printed for the
// README: resume of a long log against a bare reader that parses the file into fixed-size
// records, memory per contact and peak memory, wake-ups while idle, commit latency and system
// calls against the file calls a commit needs, and writes and bytes to the terminal per typed
// character and per commit (the system calls through strace, when it is installed).
//
// With the station network, against a nats-server it starts: a contact from its commit on one
// node to another node's side file, the committing node's key to screen against a node alone,
// and a node's memory.
//
// With a radio: key to screen and commit latency with no radio, with rigctld's dummy radio,
// and with a port that takes the connection and never answers.
//
//   logvane_measure LOGVANE [--calls MASTER.SCP] [--runs N] [--idle-seconds S]
//   logvane_measure LOGVANE --radio-only     (only the radio figures)
//   logvane_measure LOGVANE --only edit|resume|idle|commit|network   (those rows alone; commit
//     also counts the system calls and runs the radio rows)
//   logvane_measure --floor LOG     (the bare reader alone: prints its milliseconds and peak KB)
//   logvane_measure --make-log N FOLDER     (the generated log of N contacts and its state file)
//   logvane_measure --answer-floor BYTES    (answers each key typed on its terminal with one write)

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "contest_files.h"
#include "operator_steps.h"
#include "pty_program.h"
#include "station.h"
#include "support/nats_server.h"
#include "support/rigctld.h"

using namespace logvane;
using Clock = std::chrono::steady_clock;

namespace {

// The program measured runs on the real clock: the fixed clock's preloaded library wraps every
// stat and clock call with calls of its own, which are the harness's cost, not the program's.
// A real clock only needs the program's figures never to depend on the hour, and they do not.
std::vector<std::string> realClock() {
    return std::getenv("LOGVANE_MEASURE_FAKE_CLOCK") ? std::vector<std::string>{}
                                                     : std::vector<std::string>{"LD_PRELOAD="};
}

double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

std::vector<std::string> loadCalls(const std::string& path) {
    std::vector<std::string> calls;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#' && line.size() <= 10) calls.push_back(line);
    return calls;
}

std::string column(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// A log of `n` contacts and the state file that counts them, calls taken in turn from `calls`
// (generated when there are none).
void writeLog(const std::string& folder, std::size_t n, const std::vector<std::string>& calls) {
    static const char* kSections[] = {"CT", "EMA", "NLI", "STX", "SV", "IL", "WWA", "ON", "MDC"};
    std::string bytes;
    std::vector<LoggedContact> contacts;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string call = calls.empty()
                                     ? "K" + std::to_string(i % 10) + "A" + std::to_string(i)
                                     : calls[i % calls.size()];
        const std::string section = kSections[(i * 7) % std::size(kSections)];
        char number[8];
        std::snprintf(number, sizeof number, "%04zu", i % 10000);
        bytes += column(i == 0 ? "*3.5" : "", 4) + "  " + column(i == 0 ? "+0200" : "", 5) +
                 "  0200  " + number + "  A   " + column(call, 10) + "  72  " + column(section, 6) +
                 "\r\n";
        contacts.push_back({number, "A", call, "72", section});
    }
    std::ofstream(folder + "/TEST", std::ios::binary) << bytes;
    const Counts counts = recount(contacts, n);
    std::ofstream(folder + "/TEST.DAT", std::ios::binary)
        << counts.nextSerial << "," << counts.multipliers << "," << counts.validQsos << ","
        << counts.score << ",\"K9OP\",\"B\",\"55\",\"IL\"\r\n";
}

long statusKb(pid_t pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    return -1;
}

double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = text.rfind(')');
    std::vector<std::string> fields;
    std::string field;
    for (std::size_t i = at + 2; i < text.size(); ++i) {
        if (text[i] == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += text[i];
        }
    }
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
    return (std::atof(fields.at(11).c_str()) + std::atof(fields.at(12).c_str())) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool atEntryLine(const PtyProgram& program, long long serial) {
    const std::string row = program.screen().row(14);
    return row.find(sendText(serial)) != std::string::npos &&
           row.find("Rcvd: # _") != std::string::npos &&
           program.screen().row(25).find("F10=Quit") != std::string::npos;
}

int cellsChanged(const VtScreen& a, const VtScreen& b) {
    int changed = 0;
    for (int r = 1; r <= a.rows(); ++r) {
        const std::string x = a.row(r), y = b.row(r);
        // Rows are compared as text; a changed row counts its differing bytes as cells, close
        // enough for the ASCII cells that typing and commits change.
        for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) changed += x[i] != y[i];
    }
    return changed;
}

// The floor of a resume: one read of the whole file, then every line cut by its fixed columns
// into a 36-byte record, as a bare C reader would; nothing else. Run in a process of its own
// (--floor), so that its peak memory is its own.
int runFloor(const char* path) {
    struct Record {
        char fields[36];
    };
    const auto start = Clock::now();
    const int fd = open(path, O_RDONLY);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) return 1;
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    char* bytes = static_cast<char*>(std::malloc(size + 1));
    std::size_t got = 0;
    for (ssize_t n; got < size && (n = read(fd, bytes + got, size - got)) > 0;)
        got += static_cast<std::size_t>(n);
    close(fd);
    std::vector<Record> records;
    records.reserve(got / 53 + 1);
    static constexpr std::size_t kColumn[8] = {0, 6, 13, 19, 25, 29, 41, 45};
    static constexpr std::size_t kWidth[8] = {4, 5, 4, 4, 1, 10, 2, 6};
    for (const char *line = bytes, *end = bytes + got; line < end;) {
        const char* next = static_cast<const char*>(std::memchr(line, '\n', end - line));
        const char* stop = next ? next : end;
        const std::size_t length = static_cast<std::size_t>(stop - line);
        Record& r = records.emplace_back();
        char* out = r.fields;
        for (int f = 0; f < 8; ++f) {
            const std::size_t have =
                kColumn[f] < length ? std::min(kWidth[f], length - kColumn[f]) : 0;
            std::memcpy(out, line + kColumn[f], have);
            std::memset(out + have, ' ', kWidth[f] - have);
            out += kWidth[f];
        }
        line = next ? next + 1 : end;
    }
    const double millis = millisSince(start);
    std::free(bytes);
    if (records.size() != got / 53) std::cerr << "the floor read " << records.size() << " lines\n";
    std::printf("%.3f %ld\n", millis, statusKb(getpid(), "VmHWM:"));
    return 0;
}

struct Floor {
    double millis = 0;
    long peakKb = 0;
};

// The floor reader run `runs` times on `log`, each in a fresh process: the best time, and
// the peak memory.
Floor measureFloor(const std::string& log, int runs) {
    Floor best{1e9, 0};
    for (int i = 0; i < runs; ++i) {
        int out[2];
        if (pipe(out) != 0) break;
        const pid_t child = fork();
        if (child == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            execl("/proc/self/exe", "logvane_measure", "--floor", log.c_str(), nullptr);
            _exit(127);
        }
        close(out[1]);
        char text[128] = {};
        std::size_t got = 0;
        for (ssize_t n;
             got + 1 < sizeof text && (n = read(out[0], text + got, sizeof text - 1 - got)) > 0;)
            got += static_cast<std::size_t>(n);
        close(out[0]);
        int status = 0;
        waitpid(child, &status, 0);
        double millis = 0;
        long kb = 0;
        if (std::sscanf(text, "%lf %ld", &millis, &kb) != 2) break;
        best.millis = std::min(best.millis, millis);
        best.peakKb = std::max(best.peakKb, kb);
    }
    return best;
}

struct Resume {
    double millis = 0;
    long peakKb = 0, residentKb = 0;  // the peak, and what stays at the main screen
    // Of what stays: the program's own memory, and the files mapped (the program and its
    // libraries, whose pages other processes share).
    long anonymousKb = 0, fileKb = 0;
    Floor floor;
};

// From the band answer to the complete main screen, the best of `runs`, with the peak memory
// at the main screen; and the floor reader on the same file.
Resume measureResume(const std::string& binary, std::size_t n,
                     const std::vector<std::string>& calls, int runs) {
    TempFolder folder("logvane-measure");
    writeLog(folder.path(), n, calls);
    Resume result;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        PtyProgram program({binary, "--mute", "TEST", "0"}, folder.path(), 25, 80, realClock());
        if (!program.waitForRow(24, "Press any key", kStepTimeout)) break;
        program.type("x");
        if (!program.waitForRow(22, "Initial Band Selection", kStepTimeout)) break;
        const auto start = Clock::now();
        program.type("80m\r");
        if (!program.waitFor([&] { return atEntryLine(program, static_cast<long long>(n) + 1); },
                             Millis(60000)))
            break;
        times.push_back(millisSince(start));
        result.peakKb = std::max(result.peakKb, statusKb(program.pid(), "VmHWM:"));
        result.residentKb = std::max(result.residentKb, statusKb(program.pid(), "VmRSS:"));
        result.anonymousKb = std::max(result.anonymousKb, statusKb(program.pid(), "RssAnon:"));
        result.fileKb = std::max(result.fileKb, statusKb(program.pid(), "RssFile:"));
    }
    result.millis = times.empty() ? 0 : *std::min_element(times.begin(), times.end());
    result.floor = measureFloor(folder.path() + "/TEST", runs);
    return result;
}

// Context switches of every thread of `pid`: each is the process going to sleep, so the
// difference over a quiet stretch counts its wake-ups.
long contextSwitches(pid_t pid) {
    long total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        std::ifstream in(task.path() / "status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::atol(line.c_str() + line.find(':') + 1);
    }
    return total;
}

// One system call of an strace line: its name, its first descriptor, and whether that
// descriptor is the terminal (strace -y names the file behind it).
struct Call {
    std::string name;
    int fd = -1;
    bool terminal = false;
};

std::vector<Call> readTrace(const std::string& path) {
    std::vector<Call> calls;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::size_t at = line.find_first_not_of("0123456789 ");
        const std::size_t open = line.find('(', at);
        if (at == std::string::npos || open == std::string::npos || line[at] == '+' ||
            line[at] == '-' || line.find("resumed>") != std::string::npos)
            continue;
        const std::size_t fdEnd = line.find_first_not_of("0123456789", open + 1);
        calls.push_back({line.substr(at, open - at), std::atoi(line.c_str() + open + 1),
                         line.compare(fdEnd, 10, "</dev/pts/") == 0});
    }
    return calls;
}

struct CallCounts {
    std::vector<double> charWrites, charCalls, commitWrites, commitCalls, commitAllCalls;
};

// Types `contacts` whole contacts into `program` under strace and counts, for every typed
// character and every commit, the program's system calls and its writes to the terminal
// (the pty; an update gathered in memory first is not one), from the read of the key to the
// program's last terminal write before it waits again.
std::optional<CallCounts> countCalls(PtyProgram& program, long long& serial, int contacts,
                                     const std::string& folder) {
    if (access("/usr/bin/strace", X_OK) != 0) return std::nullopt;
    const std::string tracePath = folder + "/trace";
    const pid_t tracer = fork();
    if (tracer == 0) {
        const std::string pid = std::to_string(program.pid());
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        execl("/usr/bin/strace", "strace", "-f", "-qq", "-y", "-s", "16", "-o", tracePath.c_str(),
              "-p", pid.c_str(), nullptr);
        _exit(127);
    }
    // strace is attached once it has written its first line (the wait the program is in).
    program.waitFor(
        [&] {
            return std::filesystem::exists(tracePath) && std::filesystem::file_size(tracePath) > 0;
        },
        Millis(5000));
    program.pump(Millis(200));
    ContactStream stream(11);
    std::string typed;
    for (int i = 0; i < contacts; ++i, ++serial) {
        const std::string keys = stream.next().typed();
        for (char key : keys) {
            const VtScreen before = program.screen();
            program.type(std::string(1, key));
            program.waitFor([&] { return cellsChanged(before, program.screen()) > 0; },
                            kStepTimeout);
            program.pump(Millis(40));
        }
        program.waitForRow(14, "(Y/N) _", kStepTimeout);
        program.type("y");
        program.waitFor([&] { return atEntryLine(program, serial + 1); }, kStepTimeout);
        program.pump(Millis(40));
        typed += keys + "y";
    }
    kill(tracer, SIGINT);
    waitpid(tracer, nullptr, 0);
    // A copy to read by hand, when asked for.
    if (const char* keep = std::getenv("LOGVANE_MEASURE_TRACE"))
        std::filesystem::copy_file(tracePath, keep,
                                   std::filesystem::copy_options::overwrite_existing);

    // Cut the trace at every read of a key from the terminal (descriptor 0).
    const std::vector<Call> calls = readTrace(tracePath);
    std::vector<std::size_t> keyReads;
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (calls[i].name == "read" && calls[i].fd == 0) keyReads.push_back(i);
    if (keyReads.size() < typed.size()) {
        std::cerr << "strace saw " << keyReads.size() << " key reads for " << typed.size()
                  << " keys\n";
        return std::nullopt;
    }
    CallCounts counts;
    // The trace's last key reads are the last keys typed; earlier ones belong to the wait.
    const std::size_t first = keyReads.size() - typed.size();
    for (std::size_t k = 0; k < typed.size(); ++k) {
        const std::size_t from = keyReads[first + k];
        const std::size_t to =
            first + k + 1 < keyReads.size() ? keyReads[first + k + 1] : calls.size();
        std::size_t last = from, writes = 0;
        for (std::size_t i = from + 1; i < to; ++i)
            if (calls[i].name == "write" && calls[i].terminal) last = i, ++writes;
        const double total = static_cast<double>(last - from);
        const char key = typed[k];
        if (key == 'y') {
            counts.commitWrites.push_back(static_cast<double>(writes));
            counts.commitCalls.push_back(total);
            // Up to the wait for the next key: the writes that follow the update too.
            double all = 0;
            for (std::size_t i = from + 1; i < to; ++i)
                if (calls[i].name != "poll") ++all;
            counts.commitAllCalls.push_back(all);
        } else if (key != '\r') {
            counts.charWrites.push_back(static_cast<double>(writes));
            counts.charCalls.push_back(total);
        }
    }
    return counts;
}

// Watches a log's folder for the end of a state file's replacement: its rename onto TEST.DAT,
// then the close of the folder that was opened to sync it.
class StateWatch {
  public:
    explicit StateWatch(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_NOWRITE);
    }
    ~StateWatch() {
        if (fd_ >= 0) close(fd_);
    }
    StateWatch(const StateWatch&) = delete;
    StateWatch& operator=(const StateWatch&) = delete;

    bool waitForFolderSync(Millis timeout) {
        const auto deadline = Clock::now() + timeout;
        bool renamed = false;
        while (fd_ >= 0 && Clock::now() < deadline) {
            pollfd ready{fd_, POLLIN, 0};
            if (poll(&ready, 1, 10) <= 0) continue;
            alignas(inotify_event) char buffer[4096];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((event->mask & IN_MOVED_TO) && event->len > 0 &&
                    std::string(event->name) == "TEST.DAT")
                    renamed = true;
                // An event of the folder itself has no name.
                if (renamed && (event->mask & IN_CLOSE_NOWRITE) && event->len == 0) return true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return false;
    }

  private:
    int fd_;
};

// The system calls a commit cannot do without: append and sync the line, write and sync a
// new state file, rename it over the old one and sync the folder.
// With `frequency`, also the frequency file's line that a commit with a radio appends.
double fsyncFloorMillis(const std::string& folder, bool frequency = false) {
    const std::string line(51, 'x'), state = "2,1,1,2,\"K9OP\",\"B\",\"55\",\"IL\"\r\n";
    const auto start = Clock::now();
    if (frequency) {
        int fd = open((folder + "/FLOOR.FRQ").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (write(fd, "0001,7025000,CW\r\n", 17) != 17) std::cerr << "floor write failed\n";
        fsync(fd);
        close(fd);
    }
    int fd = open((folder + "/FLOOR").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (write(fd, (line + "\r\n").data(), 53) != 53) std::cerr << "floor write failed\n";
    fsync(fd);
    close(fd);
    fd = open((folder + "/FLOOR.TMP").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (write(fd, state.data(), state.size()) < 0) std::cerr << "floor write failed\n";
    fsync(fd);
    close(fd);
    rename((folder + "/FLOOR.TMP").c_str(), (folder + "/FLOOR.DAT").c_str());
    fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    fsync(fd);
    close(fd);
    return millisSince(start);
}

// The least a program on a terminal does for a key (--answer-floor BYTES): reads it and answers
// with one write of BYTES bytes that changes one cell, as a commit's update is one write.
int runAnswerFloor(std::size_t bytes) {
    termios mode{};
    if (tcgetattr(STDIN_FILENO, &mode) == 0) {
        cfmakeraw(&mode);
        tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    }
    const std::string home = "\033[1;1H";
    for (char key = 0; read(STDIN_FILENO, &key, 1) == 1 && key != 'q';) {
        std::string answer = home + key;
        while (answer.size() + home.size() <= bytes) answer += home;
        if (write(STDOUT_FILENO, answer.data(), answer.size()) < 0) return 1;
    }
    return 0;
}

// The median time from a key typed into the answer floor to its answer on the screen model: the
// pseudo-terminal's way there and back and the reading of the update, which a commit has too.
double answerFloorMillis(const std::string& folder, std::size_t bytes, int keys) {
    PtyProgram floor({"/proc/self/exe", "--answer-floor", std::to_string(bytes)}, folder, 25, 80,
                     realClock());
    floor.pump(Millis(100));
    std::vector<double> times;
    for (int i = 0; i < keys; ++i) {
        const char key = i % 2 == 0 ? 'a' : 'b';
        const auto start = Clock::now();
        floor.type(std::string(1, key));
        if (!floor.waitFor([&] { return floor.screen().row(1)[0] == key; }, kStepTimeout)) break;
        times.push_back(millisSince(start));
        floor.pump(Millis(5));
    }
    floor.type("q");
    floor.waitExit(Millis(2000));
    return times.empty() ? 0 : median(times);
}

// The edit floor (logvane_edit_floor, beside the benchmarks) on the log in `folder`: its
// milliseconds, or 0 when it is not there.
double editFloorMillis(const std::string& floorProgram, const std::string& folder) {
    int out[2];
    if (floorProgram.empty() || access(floorProgram.c_str(), X_OK) != 0 || pipe(out) != 0) return 0;
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        execl(floorProgram.c_str(), "logvane_edit_floor", folder.c_str(), nullptr);
        _exit(127);
    }
    close(out[1]);
    char text[64] = {};
    std::size_t got = 0;
    for (ssize_t n;
         got + 1 < sizeof text && (n = read(out[0], text + got, sizeof text - 1 - got)) > 0;)
        got += static_cast<std::size_t>(n);
    close(out[0]);
    waitpid(child, nullptr, 0);
    return std::atof(text);
}

struct EditFigures {
    double millis = 0, floorMillis = 0;
    std::optional<int> fsyncs, renames;  // counted by strace, when it is installed
};

// Edits contact 1 of a `n`-contact log `runs` times (its check, one way and back): the median
// from the Y to the settled entry line, against the floor in the same folder between the
// edits; then one more edit under strace for its syncs and renames.
std::optional<EditFigures> measureEdit(const std::string& binary, const std::string& floorProgram,
                                       std::size_t n, int runs) {
    TempFolder folder("logvane-measure-edit");
    writeLog(folder.path(), n, {});
    PtyProgram program({binary, "--mute", "TEST", "0"}, folder.path(), 25, 80, realClock());
    if (!program.waitForRow(24, "Press any key", kStepTimeout)) return std::nullopt;
    program.type("x");
    if (!program.waitForRow(22, "Initial Band Selection", kStepTimeout)) return std::nullopt;
    program.type("80m\r");
    const long long next = static_cast<long long>(n) + 1;
    if (!program.waitFor([&] { return atEntryLine(program, next); }, Millis(60000)))
        return std::nullopt;
    const std::string tracePath = folder.path() + "/edit-trace";
    // Opens contact 1, types its exchange with check `check`, and answers Y; the time from the
    // Y until the entry line is back.
    auto editOnce = [&](const char* check) -> std::optional<double> {
        program.type(kUp);
        if (!program.waitForRow(11, "Esc back", kStepTimeout)) return std::nullopt;
        program.type("\x1bOH");  // Home, in the keypad's application mode
        auto firstShown = [&] {
            for (int row = 5; row <= 9; ++row)
                if (const std::string text = program.screen().row(row);
                    text.find(" K0A0 ") != std::string::npos ||
                    text.find(" K0AA ") != std::string::npos)
                    return true;
            return false;
        };
        if (!program.waitFor(firstShown, kStepTimeout)) return std::nullopt;
        program.type("\r");
        if (!program.waitForRow(14, "Rcvd: # ", kStepTimeout)) return std::nullopt;
        program.pump(Millis(20));
        std::string keys;
        for (int i = 0; i < 30; ++i) keys += kBackspace;
        program.type(keys + "1 A K0AA " + check + " CT\r");
        if (!program.waitForRow(15, "(Y/N) _", kStepTimeout)) return std::nullopt;
        program.pump(Millis(20));
        const auto start = Clock::now();
        program.type("y");
        if (!program.waitFor(
                [&] {
                    return atEntryLine(program, next) &&
                           program.screen().row(11).find("Esc back") == std::string::npos;
                },
                Millis(30000)))
            return std::nullopt;
        return millisSince(start);
    };
    EditFigures figures;
    std::vector<double> times, floors;
    // The generated call ends in a digit, which an edit refuses: the first edit, not timed,
    // gives it a letter, so that the timed ones change the check alone.
    if (!editOnce("72")) return std::nullopt;
    for (int i = 0; i < runs; ++i) {
        const std::optional<double> took = editOnce(i % 2 ? "72" : "73");
        if (!took) {
            std::cerr << "the edit did not finish: row 14 " << program.screen().row(14)
                      << ", row 15 " << program.screen().row(15) << "\n";
            return std::nullopt;
        }
        times.push_back(*took);
        floors.push_back(editFloorMillis(floorProgram, folder.path()));
    }
    figures.millis = median(times);
    figures.floorMillis = median(floors);
    if (access("/usr/bin/strace", X_OK) == 0) {
        const pid_t tracer = fork();
        if (tracer == 0) {
            const std::string pid = std::to_string(program.pid());
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
            execl("/usr/bin/strace", "strace", "-f", "-qq", "-y", "-e",
                  "trace=read,fsync,fdatasync,rename,renameat,renameat2", "-o", tracePath.c_str(),
                  "-p", pid.c_str(), nullptr);
            _exit(127);
        }
        program.waitFor([&] { return std::filesystem::exists(tracePath); }, Millis(5000));
        program.pump(Millis(200));
        const bool edited = editOnce(runs % 2 ? "72" : "73").has_value();
        program.pump(Millis(100));
        kill(tracer, SIGINT);
        waitpid(tracer, nullptr, 0);
        if (edited) {
            // From the read of the Y on.
            std::ifstream in(tracePath);
            int fsyncs = 0, renames = 0;
            for (std::string line; std::getline(in, line);) {
                if (line.find("read(0<") != std::string::npos &&
                    line.find("\"y\"") != std::string::npos)
                    fsyncs = renames = 0;
                fsyncs += line.find("fsync(") != std::string::npos;
                renames += line.find("rename") != std::string::npos &&
                           line.find("resumed>") == std::string::npos;
            }
            figures.fsyncs = fsyncs;
            figures.renames = renames;
        }
    }
    return figures;
}

}  // namespace

struct Latency {
    double keyMillis = 0, commitMillis = 0, floorMillis = 0;
};

// Median key to screen (a typed character until its cell shows) and commit (Y to the next
// entry line) over 20 contacts, the radio given by `radioArgs`.
std::optional<Latency> measureLatency(const std::string& binary,
                                      const std::vector<std::string>& radioArgs,
                                      const std::string& bandKeys, bool frequency) {
    TempFolder folder("logvane-measure-radio");
    std::vector<std::string> args = {binary, "--mute"};
    args.insert(args.end(), radioArgs.begin(), radioArgs.end());
    args.insert(args.end(), {"TEST", "0"});
    PtyProgram program(args, folder.path(), 25, 80, realClock());
    std::string why;
    long long serial = reachEntryLine(program, why, bandKeys);
    if (serial != 1) {
        std::cerr << "no entry line: " << why << "\n";
        return std::nullopt;
    }
    program.pump(Millis(300));
    ContactStream contacts(11);
    std::vector<double> keys, commits, floors;
    for (int i = 0; i < 20; ++i, ++serial) {
        const std::string typed = contacts.next().typed();
        for (std::size_t k = 0; k + 1 < typed.size(); ++k) {
            const VtScreen before = program.screen();
            const auto start = Clock::now();
            program.type(typed.substr(k, 1));
            program.waitFor([&] { return cellsChanged(before, program.screen()) > 0; },
                            kStepTimeout);
            keys.push_back(millisSince(start));
            program.pump(Millis(2));
        }
        program.type("\r");
        program.waitForRow(14, "(Y/N) _", kStepTimeout);
        program.pump(Millis(15));
        const auto start = Clock::now();
        program.type("y");
        program.waitFor([&] { return atEntryLine(program, serial + 1); }, kStepTimeout);
        commits.push_back(millisSince(start));
        floors.push_back(fsyncFloorMillis(folder.path(), frequency));
    }
    return Latency{median(keys), median(commits), median(floors)};
}

// A loopback port that takes connections (the kernel's backlog) and never answers.
int silentListener(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    port = ntohs(address.sin_port);
    return fd;
}

void measureRadio(const std::string& binary) {
    auto show = [](const char* what, const std::optional<Latency>& l, const Latency* base) {
        if (!l) return (void)std::printf("%-46s not measured\n", what);
        char key[64] = "", commit[64] = "";
        if (base)
            std::snprintf(key, sizeof key, " (%.2fx without)", l->keyMillis / base->keyMillis);
        std::snprintf(commit, sizeof commit, "%.2fx its fsync floor %.2f ms",
                      l->commitMillis / l->floorMillis, l->floorMillis);
        std::printf("%-46s key to screen %.3f ms%s; commit %.2f ms, %s\n", what, l->keyMillis, key,
                    l->commitMillis, commit);
    };
    const std::optional<Latency> none = measureLatency(binary, {}, "80m\r", false);
    show("no radio", none, nullptr);
    if (!testing::Rigctld::available()) {
        std::printf("radio: rigctld missing, not measured\n");
        return;
    }
    {
        testing::Rigctld rigctld;
        rigctld.command("F 3525000");
        rigctld.command("M CW 500");
        show("rigctld's dummy radio",
             measureLatency(binary, {"--rig-port", rigctld.address()}, "\r", true),
             none ? &*none : nullptr);
    }
    int port = 0;
    const int listener = silentListener(port);
    if (listener < 0) return (void)std::printf("radio: no loopback port for the silent one\n");
    show(
        "a port that never answers",
        measureLatency(binary, {"--rig-port", "127.0.0.1:" + std::to_string(port)}, "80m\r", false),
        none ? &*none : nullptr);
    ::close(listener);
}

// The station network: one node's contacts to another node's side file, the committing node's
// key to screen against a node alone, and a node's memory, in one run.
namespace {

// Types `typed` (Enter included) one key at a time, timing each but the Enter to its first
// change on the screen, then Y; false when the contact was not logged. The Y's moment goes to
// `committed`.
bool typeTimed(StationNode& node, const std::string& typed, std::vector<double>& keys,
               Clock::time_point& committed) {
    PtyProgram& program = node.program();
    const std::size_t before = node.ownLines().size();
    for (std::size_t k = 0; k + 1 < typed.size(); ++k) {
        const VtScreen screen = program.screen();
        const auto start = Clock::now();
        program.type(typed.substr(k, 1));
        program.waitFor([&] { return cellsChanged(screen, program.screen()) > 0; }, kStepTimeout);
        keys.push_back(millisSince(start));
        program.pump(Millis(2));
    }
    program.type("\r");
    if (!program.waitForRow(14, "(Y/N) _", kStepTimeout)) return false;
    program.pump(Millis(15));
    committed = Clock::now();
    program.type("y");
    return program.waitFor(
        [&] {
            const std::string row = program.screen().row(14);
            return row.find("Rcvd: # _") != std::string::npos &&
                   row.find("(Y/N)") == std::string::npos && node.ownLines().size() == before + 1;
        },
        kStepTimeout);
}

// The nearest-rank percentile: the smallest value that `share` of the values do not exceed.
double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank =
        static_cast<std::size_t>(std::ceil(share * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

}  // namespace

void measureNetwork(const std::string& binary) {
    if (!testing::NatsServer::available() || !networkBuilt(binary)) {
        std::printf("network: not measured (no nats-server, or a build without the network)\n");
        return;
    }
    TempFolder folder("logvane-measure-network");
    testing::NatsServer server(folder.path() + "/store");
    StationNode run(binary, folder.path() + "/run", "RUN", {server.url()});
    StationNode mult(binary, folder.path() + "/mult", "MULT", {server.url()});
    std::vector<StationNode*> both = {&run, &mult};
    std::string why;
    if (!run.start(why) || !mult.start(why) ||
        !waitForAll(
            both,
            [&] {
                const std::string row = run.program().screen().row(1);
                return row.find("NET ") != std::string::npos &&
                       row.find("NET off") == std::string::npos;
            },
            Millis(30000))) {
        std::printf("network: not measured (%s)\n",
                    why.empty() ? "the server never answered" : why.c_str());
        return;
    }
    std::vector<double> alone, networked, arrivals;
    long aloneKb = 0;
    int n[3] = {0, 0, 0};
    // A contact of `from`, and the time until it is in the other node's side file.
    auto arrival = [&](StationNode& from, StationNode& to, Clock::time_point committed) {
        const std::size_t number = from.ownLines().size();
        if (waitForAll(
                both, [&] { return hasRecord(to, from.name(), number); }, Millis(30000)))
            arrivals.push_back(millisSince(committed));
    };
    // Rounds in turn, alone and networked, so that the machine's load falls on both alike.
    for (int round = 0; round < 5; ++round) {
        {
            StationNode lone(binary, folder.path() + "/alone" + std::to_string(round), "ALONE", {});
            if (!lone.start(why)) break;
            Clock::time_point committed;
            for (int i = 0; i < 10; ++i)
                if (!typeTimed(lone, stationContact(2, n[2]++).typed(), alone, committed)) break;
            aloneKb = std::max(aloneKb, statusKb(lone.program().pid(), "VmRSS:"));
            lone.quit(why);
        }
        for (int i = 0; i < 10; ++i) {
            Clock::time_point committed;
            if (!typeTimed(run, stationContact(0, n[0]++).typed(), networked, committed)) break;
            arrival(run, mult, committed);
            // The other node logs too, so that the measured one also takes records in.
            std::vector<double> ignored;
            if (!typeTimed(mult, stationContact(1, n[1]++).typed(), ignored, committed)) break;
            arrival(mult, run, committed);
        }
    }
    const double keyAlone = median(alone), keyNetworked = median(networked);
    std::printf("%-46s median %.1f ms, 99th percentile %.1f ms (%zu contacts; worst %.1f ms)\n",
                "network: commit on one node to it on another", median(arrivals),
                percentile(arrivals, 0.99), arrivals.size(), percentile(arrivals, 1.0));
    std::printf("%-46s %.3f ms; alone %.3f ms: %.2fx (goal within 1.1x: %s)\n",
                "network: key to screen of the committing node", keyNetworked, keyAlone,
                keyNetworked / keyAlone, keyNetworked <= 1.1 * keyAlone ? "met" : "MISSED");
    std::printf(
        "%-46s %.1f MB resident (peak %.1f MB) after %d contacts and %d received; "
        "alone %.1f MB; the server %.1f MB\n",
        "network: a node's memory", statusKb(run.program().pid(), "VmRSS:") / 1024.0,
        statusKb(run.program().pid(), "VmHWM:") / 1024.0, n[0], n[1], aloneKb / 1024.0,
        statusKb(server.pid(), "VmRSS:") / 1024.0);
    run.quit(why);
    mult.quit(why);
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--floor") return runFloor(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--answer-floor")
        return runAnswerFloor(static_cast<std::size_t>(std::atol(argv[2])));
    if (argc == 4 && std::string(argv[1]) == "--make-log") {
        writeLog(argv[3], static_cast<std::size_t>(std::atol(argv[2])), {});
        return 0;
    }
    if (argc == 3 && std::string(argv[2]) == "--radio-only") {
        measureRadio(argv[1]);
        return 0;
    }
    std::string binary, callsPath = "/usr/share/hamradio-files/MASTER.SCP", only;
    // The edit's floor is built beside the benchmarks.
    std::string editFloor =
        std::filesystem::path(argv[0]).parent_path() / "../../bench/logvane_edit_floor";
    int runs = 5, idleSeconds = 60;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--calls" && i + 1 < argc)
            callsPath = argv[++i];
        else if (arg == "--edit-floor" && i + 1 < argc)
            editFloor = argv[++i];
        else if (arg == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--idle-seconds" && i + 1 < argc)
            idleSeconds = std::max(1, std::atoi(argv[++i]));
        else
            binary = arg;
    }
    if (binary.empty()) {
        std::cerr << "usage: logvane_measure LOGVANE [--calls MASTER.SCP] [--runs N] "
                     "[--idle-seconds S]\n";
        return 2;
    }
    const std::vector<std::string> calls = loadCalls(callsPath);
    std::printf("calls: %s\n",
                calls.empty()
                    ? "generated (no call list found)"
                    : (callsPath + ", " + std::to_string(calls.size()) + " calls").c_str());
    std::printf("%-46s %-22s %-26s %s\n", "what", "measured", "floor", "goal");
    auto row = [](const std::string& what, const std::string& measured, const std::string& floor,
                  const std::string& goal) {
        std::printf("%-46s %-22s %-26s %s\n", what.c_str(), measured.c_str(), floor.c_str(),
                    goal.c_str());
    };
    auto text = [](const char* format, auto... values) {
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, format, values...);
        return std::string(buffer);
    };
    auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    auto wanted = [&](const char* part) { return only.empty() || only == part; };
    if (only == "network") {
        measureNetwork(binary);
        return 0;
    }

    if (wanted("edit")) {
        if (const std::optional<EditFigures> edit = measureEdit(binary, editFloor, 100000, 7)) {
            const double editRatio = edit->millis / std::max(edit->floorMillis, 0.001);
            row("edit of contact 1 of 100,000, Y to settled", text("%.1f ms", edit->millis),
                text("replace log + state %.1f ms", edit->floorMillis),
                edit->floorMillis > 0
                    ? text("within 2x: %.2fx, %s", editRatio, verdict(editRatio <= 2))
                    : std::string("no floor (logvane_edit_floor)"));
            if (edit->fsyncs)
                row("edit: syncs and renames",
                    text("%d fsyncs, %d renames", *edit->fsyncs, *edit->renames),
                    "4 fsyncs, 2 renames", "");
        } else {
            std::printf("edit: not measured\n");
        }
        if (only == "edit") return 0;
    }
    if (wanted("resume")) {
        const Resume small = measureResume(binary, 3000, calls, runs);
        row("resume 3,000, band answer to main screen", text("%.1f ms", small.millis),
            text("read + parse %.1f ms", small.floor.millis),
            text("%.2fx", small.millis / std::max(small.floor.millis, 0.001)));
        const Resume hundred = measureResume(binary, 100000, calls, runs);
        const double ratio = hundred.millis / std::max(hundred.floor.millis, 0.001);
        row("resume 100,000, band answer to main screen", text("%.1f ms", hundred.millis),
            text("read + parse %.1f ms", hundred.floor.millis),
            text("within 1.5x: %.2fx, %s", ratio, verdict(ratio <= 1.5)));
        const Resume million = measureResume(binary, 1000000, calls, std::min(runs, 3));
        row("resume 1,000,000", text("%.0f ms, %.0f MB", million.millis, million.peakKb / 1024.0),
            text("%.0f ms, %.0f MB", million.floor.millis, million.floor.peakKb / 1024.0),
            text("under 300 ms and 100 MB: %s",
                 verdict(million.millis < 300 && million.peakKb < 100 * 1024)));
        // What a contact keeps at the main screen once the file's bytes are gone.
        const double perContact =
            static_cast<double>(million.residentKb - hundred.residentKb) * 1024 / 900000;
        row("memory per contact (1,000,000 less 100,000)", text("%.0f bytes", perContact),
            "36 bytes of fields", text("under 80: %s", verdict(perContact < 80)));
        row("peak memory, 100,000 at the main screen", text("%.1f MB", hundred.peakKb / 1024.0),
            text("reader %.1f MB", hundred.floor.peakKb / 1024.0),
            text("under 15 MB: %s", verdict(hundred.peakKb < 15 * 1024)));
        row("  of it at the main screen: own, files mapped",
            text("%.1f MB, %.1f MB", hundred.anonymousKb / 1024.0, hundred.fileKb / 1024.0),
            "records 3.4 MB", "");

        if (only == "resume") return 0;
    }
    // The commits go onto a log of 3,000 contacts, a contest's worth.
    TempFolder folder("logvane-measure");
    writeLog(folder.path(), 3000, calls);
    PtyProgram program({binary, "--mute", "TEST", "0"}, folder.path(), 25, 80, realClock());
    std::string why;
    long long serial = reachEntryLine(program, why);
    if (serial != 3001) {
        std::cerr << "no entry line: " << why << "\n";
        return 1;
    }

    program.pump(Millis(200));
    if (wanted("idle")) {
        const double cpuBefore = cpuSeconds(program.pid());
        const long switchesBefore = contextSwitches(program.pid());
        const auto idleStart = Clock::now();
        program.waitFor([] { return false; }, Millis(idleSeconds * 1000));
        const double idleFor = millisSince(idleStart) / 1000;
        const double idle = (cpuSeconds(program.pid()) - cpuBefore) / idleFor;
        const long wakeUps = contextSwitches(program.pid()) - switchesBefore;
        row(text("idle wake-ups at the entry line, %d s", idleSeconds),
            text("%ld (%.3f a second)", wakeUps, static_cast<double>(wakeUps) / idleFor),
            text("the clock's %d", idleSeconds / 60),
            text("only the clock's: %s", verdict(wakeUps <= idleSeconds / 60 + 1)));
        row("idle CPU at the entry line", text("%.3f%% of a core", idle * 100), "", "under 1%");
        if (only == "idle") return 0;
    }

    ContactStream contacts(5);
    std::vector<double> latencies, stateLatencies, floors, charBytes, charCells, commitBytes,
        commitCells;
    for (int i = 0; i < 30; ++i, ++serial) {
        const Contact c = contacts.next();
        const std::string keys = c.typed();
        for (std::size_t k = 0; k + 1 < keys.size(); ++k) {
            const VtScreen before = program.screen();
            const std::size_t bytes = program.bytesWritten();
            program.type(keys.substr(k, 1));
            program.waitFor([&] { return cellsChanged(before, program.screen()) > 0; },
                            kStepTimeout);
            program.pump(Millis(15));  // anything else the key makes the program write
            charBytes.push_back(static_cast<double>(program.bytesWritten() - bytes));
            charCells.push_back(cellsChanged(before, program.screen()));
        }
        program.type("\r");
        program.waitForRow(14, "(Y/N) _", kStepTimeout);
        program.pump(Millis(15));
        StateWatch stateWatch(folder.path());
        const VtScreen before = program.screen();
        const std::size_t bytes = program.bytesWritten();
        const auto start = Clock::now();
        program.type("y");
        program.waitFor([&] { return atEntryLine(program, serial + 1); }, kStepTimeout);
        latencies.push_back(millisSince(start));
        // The state file's new line may follow the update: the whole commit ends with the
        // sync of the folder it is renamed in, when the program closes the folder again.
        if (stateWatch.waitForFolderSync(kStepTimeout))
            stateLatencies.push_back(millisSince(start));
        program.pump(Millis(15));
        commitBytes.push_back(static_cast<double>(program.bytesWritten() - bytes));
        commitCells.push_back(cellsChanged(before, program.screen()));
        floors.push_back(fsyncFloorMillis(folder.path()));
    }
    const double commitRatio = median(latencies) / median(floors);
    row("commit, Y to the next Send line (median of 30)", text("%.2f ms", median(latencies)),
        text("fsyncs + file calls %.2f ms", median(floors)),
        text("within 1.3x: %.2fx, %s", commitRatio, verdict(commitRatio <= 1.3)));
    double sumBytes = 0, sumCells = 0;
    for (std::size_t i = 0; i < charBytes.size(); ++i)
        sumBytes += charBytes[i], sumCells += charCells[i];
    // The floor above has no terminal in it; this one adds the answer of a program that does
    // nothing else, with the update's bytes, measured now in the same folder.
    const double answer =
        answerFloorMillis(folder.path(), static_cast<std::size_t>(median(commitBytes)), 30);
    const double answeredRatio = median(latencies) / (median(floors) + answer);
    row("  against the file calls and a terminal's answer", text("%.2f ms", median(latencies)),
        text("%.2f + %.2f ms", median(floors), answer),
        text("within 1.3x: %.2fx, %s", answeredRatio, verdict(answeredRatio <= 1.3)));
    const double wholeRatio = median(stateLatencies) / median(floors);
    row("commit, Y to the state file's new line", text("%.2f ms", median(stateLatencies)),
        text("fsyncs + file calls %.2f ms", median(floors)), text("%.2fx", wholeRatio));
    row("bytes to the terminal per typed character",
        text("%.1f (median %.0f)", sumBytes / static_cast<double>(charBytes.size()),
             median(charBytes)),
        text("%.2f cells change", sumCells / static_cast<double>(charCells.size())), "");
    row("bytes to the terminal per commit", text("%.0f", median(commitBytes)),
        text("%.0f cells change", median(commitCells)), "");

    if (const std::optional<CallCounts> counts = countCalls(program, serial, 3, folder.path())) {
        const double maxCharWrites =
            *std::max_element(counts->charWrites.begin(), counts->charWrites.end());
        row("commit: system calls, Y to the last update", text("%.0f", median(counts->commitCalls)),
            "", "");
        row("commit: system calls, Y to its last write",
            text("%.0f", median(counts->commitAllCalls)), "12 (the file calls)", "");
        row("commit: writes to the terminal", text("%.0f", median(counts->commitWrites)),
            "1 per update the operator sees", "");
        row("typed character: writes to the terminal",
            text("%.0f (at most %.0f)", median(counts->charWrites), maxCharWrites), "1",
            text("one write: %s", verdict(maxCharWrites <= 1)));
        row("typed character: system calls", text("%.0f", median(counts->charCalls)), "", "");
    } else {
        std::printf("system calls: not counted (needs /usr/bin/strace)\n");
    }
    measureRadio(binary);
    if (only.empty()) measureNetwork(binary);
    return 0;
}
