// Figures of the real program under a pseudo-terminal, printed for the README: resume of a
// long log against merely reading it, peak memory, idle CPU, commit latency against the fsyncs
// it needs, and bytes sent to the terminal per typed character and per commit.
//
//   logvane_measure LOGVANE [--calls MASTER.SCP] [--runs N]

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "contest_files.h"
#include "operator_steps.h"
#include "pty_program.h"

using namespace logvane;
using Clock = std::chrono::steady_clock;

namespace {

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

struct Resume {
    double millis = 0, readMillis = 0;
    long peakKb = 0;
};

// From the band answer to the complete main screen, the best of `runs`; and the floor: reading
// the log file and cutting every line into its fields.
Resume measureResume(const std::string& binary, std::size_t n,
                     const std::vector<std::string>& calls, int runs) {
    TempFolder folder("logvane-measure");
    writeLog(folder.path(), n, calls);
    Resume result;
    std::vector<double> times, floors;
    for (int i = 0; i < runs; ++i) {
        PtyProgram program({binary, "--mute", "TEST", "0"}, folder.path());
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

        const auto readStart = Clock::now();
        const LogFileContents log = readLogFile(folder.path() + "/TEST");
        floors.push_back(millisSince(readStart));
        if (log.contacts.size() != n) std::cerr << "the log did not read back whole\n";
    }
    result.millis = *std::min_element(times.begin(), times.end());
    result.readMillis = *std::min_element(floors.begin(), floors.end());
    return result;
}

// The system calls a commit cannot do without: append and sync the line, write and sync a
// new state file, rename it over the old one and sync the folder.
double fsyncFloorMillis(const std::string& folder) {
    const std::string line(51, 'x'), state = "2,1,1,2,\"K9OP\",\"B\",\"55\",\"IL\"\r\n";
    const auto start = Clock::now();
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

}  // namespace

int main(int argc, char** argv) {
    std::string binary, callsPath = "/usr/share/hamradio-files/MASTER.SCP";
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--calls" && i + 1 < argc)
            callsPath = argv[++i];
        else if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            binary = arg;
    }
    if (binary.empty()) {
        std::cerr << "usage: logvane_measure LOGVANE [--calls MASTER.SCP] [--runs N]\n";
        return 2;
    }
    const std::vector<std::string> calls = loadCalls(callsPath);
    std::printf("calls: %s\n",
                calls.empty()
                    ? "generated (no call list found)"
                    : (callsPath + ", " + std::to_string(calls.size()) + " calls").c_str());

    for (std::size_t n : {std::size_t{3000}, std::size_t{100000}}) {
        const Resume r = measureResume(binary, n, calls, runs);
        std::printf(
            "resume %zu contacts: %.1f ms to the main screen; reading and parsing the "
            "file %.1f ms (%.2fx); peak memory %.1f MB\n",
            n, r.millis, r.readMillis, r.millis / std::max(r.readMillis, 0.001),
            static_cast<double>(r.peakKb) / 1024.0);
    }

    TempFolder folder("logvane-measure");
    PtyProgram program({binary, "--mute", "TEST", "0"}, folder.path());
    std::string why;
    long long serial = reachEntryLine(program, why);
    if (serial != 1) {
        std::cerr << "no entry line: " << why << "\n";
        return 1;
    }

    const double cpuBefore = cpuSeconds(program.pid());
    const auto idleStart = Clock::now();
    program.waitFor([] { return false; }, Millis(5000));
    const double idle = (cpuSeconds(program.pid()) - cpuBefore) / (millisSince(idleStart) / 1000);
    std::printf("idle at the entry line: %.2f%% of a core over 5 s\n", idle * 100);

    ContactStream contacts(5);
    std::vector<double> latencies, floors, charBytes, charCells, commitBytes, commitCells;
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
        const VtScreen before = program.screen();
        const std::size_t bytes = program.bytesWritten();
        const auto start = Clock::now();
        program.type("y");
        program.waitFor([&] { return atEntryLine(program, serial + 1); }, kStepTimeout);
        latencies.push_back(millisSince(start));
        program.pump(Millis(15));
        commitBytes.push_back(static_cast<double>(program.bytesWritten() - bytes));
        commitCells.push_back(cellsChanged(before, program.screen()));
        floors.push_back(fsyncFloorMillis(folder.path()));
    }
    std::printf(
        "commit, Y to the next Send line: median %.2f ms; its fsyncs alone %.2f ms "
        "(%.2fx)\n",
        median(latencies), median(floors), median(latencies) / median(floors));
    double sumBytes = 0, sumCells = 0;
    for (std::size_t i = 0; i < charBytes.size(); ++i)
        sumBytes += charBytes[i], sumCells += charCells[i];
    std::printf(
        "typed character: %.1f bytes to the terminal on average for %.2f changed cells "
        "(median %.0f bytes)\n",
        sumBytes / static_cast<double>(charBytes.size()),
        sumCells / static_cast<double>(charCells.size()), median(charBytes));
    std::printf("committed contact: median %.0f bytes to the terminal for %.0f changed cells\n",
                median(commitBytes), median(commitCells));
    return 0;
}
