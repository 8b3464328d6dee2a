// The floor of an edit of a long log, made of the program's own pieces: the log's lines made
// again from the records held in memory and written through a synced temporary file that is
// renamed over the log, the folder synced; then the state line the same way. Two file syncs,
// two folder syncs, two renames; no recount, no note, no screen.
//   logvane_edit_floor FOLDER   reads FOLDER/TEST, replaces FOLDER/FLOOR and FOLDER/FLOOR.DAT
//                               twice, prints the second time in milliseconds
// logvane_measure runs it beside the program's own edit.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "contest/log_model.h"
#include "storage/file_system.h"
#include "storage/log_file.h"

using namespace logvane;

namespace {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// One file through a synced temporary, renamed over `path`, the folder synced.
bool replace(const std::string& folder, const std::string& path, std::string_view bytes) {
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || !writeAll(fd, bytes) || ::fsync(fd) != 0 || ::close(fd) != 0) return false;
    if (::rename(temporary.c_str(), path.c_str()) != 0) return false;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = dir >= 0 && ::fsync(dir) == 0;
    if (dir >= 0) ::close(dir);
    return synced;
}

bool edit(const std::string& folder, const std::vector<QsoRecord>& records) {
    std::string bytes(records.size() * (kLogLineLength + 2), ' ');
    char* at = bytes.data();
    for (const QsoRecord& record : records) {
        putLogLine(record, at);
        at += kLogLineLength;
        *at++ = '\r';
        *at++ = '\n';
    }
    return replace(folder, folder + "/FLOOR", bytes) &&
           replace(folder, folder + "/FLOOR.DAT",
                   "100001,9,100000,1800000,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: logvane_edit_floor FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const FileRead log = realFileSystem().readFile(folder + "/TEST");
    if (!log) {
        std::fprintf(stderr, "%s\n", log.error->message().c_str());
        return 1;
    }
    std::vector<QsoRecord> records;
    for (std::string_view line : splitLogLineViews(log.bytes))
        records.push_back(parseLogLine(line).record);
    // The first replace makes the files, so that the timed one replaces files of that size.
    if (!edit(folder, records)) return 1;
    const auto start = std::chrono::steady_clock::now();
    if (!edit(folder, records)) return 1;
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("%.3f\n", took.count());
    return 0;
}
