// The durable writes of one commit (log line appended and synced, state file replaced through
// a synced temporary file and a synced folder) against the bare system calls they need.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "storage/file_system.h"
#include "storage/log_file.h"
#include "storage/state_file.h"

namespace logvane {
namespace {

// Times the same series of durable writes twice, once as bare system calls and once through
// appendLogLine and writeStateFile, so that the two can be compared. Both loops start in an
// emptied folder under the temporary directory and remove it at the end; the log inside grows with
// every round.
std::string freshFolder(const char* name) {
    const auto folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

void fsyncFloor(benchmark::State& run) {
    const std::string folder = freshFolder("logvane-commit-floor");
    // 51 characters and the line end make the 53 bytes that write is told below; change the two
    // together.
    const std::string line(51, 'x'), state = "2,1,1,2,\"K9OP\",\"B\",\"55\",\"IL\"\r\n";
    for (auto _ : run) {
        int fd = open((folder + "/LOG").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        benchmark::DoNotOptimize(write(fd, (line + "\r\n").data(), 53));
        fsync(fd);
        close(fd);
        fd = open((folder + "/LOG.TMP").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        benchmark::DoNotOptimize(write(fd, state.data(), state.size()));
        fsync(fd);
        close(fd);
        // The temporary file is synced before the rename, so that LOG.DAT does not name bytes
        // still on their way to the disk; the folder is synced after it, because the new name is
        // held in the folder and not in the file.
        std::rename((folder + "/LOG.TMP").c_str(), (folder + "/LOG.DAT").c_str());
        fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        fsync(fd);
        close(fd);
    }
    std::filesystem::remove_all(folder);
}

void commitWrites(benchmark::State& run) {
    const std::string folder = freshFolder("logvane-commit");
    const std::string log = folder + "/LOG", stateName = folder + "/LOG.DAT";
    QsoRecord record;
    record.setUtcTime("0200");
    record.setRcvdNumber("0123");
    record.setPrecedence("A");
    record.setCallsign("K1ABC");
    record.setCheck("72");
    record.setSection("CT");
    ContestState state;
    state.ownCall = "K9OP";
    state.ownPrecedence = "B";
    state.ownCheck = "55";
    state.ownSection = "IL";
    for (auto _ : run) {
        benchmark::DoNotOptimize(appendLogLine(realFileSystem(), log, record));
        ++state.nextSerial;
        benchmark::DoNotOptimize(writeStateFile(realFileSystem(), stateName, state));
    }
    std::filesystem::remove_all(folder);
}

// Waiting on a sync takes hardly any processor time, so real time is what has to be measured.
BENCHMARK(fsyncFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(commitWrites)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace logvane

BENCHMARK_MAIN();
