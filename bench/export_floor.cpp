// The floors of an export of a long log, made of the program's own pieces:
//   logvane_export_floor make FOLDER N   writes FOLDER/TEST and FOLDER/TEST.DAT, N contacts,
//                                        N distinct calls
//   logvane_export_floor cabrillo LOG    one pass, streaming: the log read in 1 MiB pieces,
//                                        each line cut by its columns and counted (the set of
//                                        calls a score needs), one QSO line written for it in
//                                        64 KB pieces to standard output; nothing else kept
// scripts/measure_export.sh times both against logvane-export.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "contest/recount.h"
#include "contest/section_lists.h"
#include "storage/log_file.h"

using namespace logvane;

namespace {

int make(const std::string& folder, long n) {
    static const char* kSections[] = {"CT", "EMA", "NLI", "STX", "SV", "IL", "WWA", "ON", "MDC"};
    std::ofstream log(folder + "/TEST", std::ios::binary);
    char line[160];
    for (long i = 0; i < n; ++i) {
        char call[48];
        // The contacts spread over the 30 hours in order, as a real log's are.
        const long minute = (21 * 60 + i * 1799 / n) % (24 * 60);
        std::snprintf(call, sizeof call, "K%ldA%ld", i % 10, i);
        std::snprintf(line, sizeof line, "%-4s  %-5s  %04ld  %04ld  A   %-10s  72  %-6s\r\n",
                      i == 0 ? "*3.5" : "", i == 0 ? "+0200" : "", minute / 60 * 100 + minute % 60,
                      i % 10000, call, kSections[(i * 7) % 9]);
        log << line;
    }
    std::ofstream(folder + "/TEST.DAT", std::ios::binary)
        << n + 1 << ",0,0,0,\"K9OP\",\"B\",\"55\",\"IL\"\r\n";
    return 0;
}

int cabrillo(const char* path) {
    const int fd = open(path, O_RDONLY);
    if (fd < 0) return 1;
    SectionTable sections;
    sections.load();
    LogRecount recount(sections);
    std::string piece(1 << 20, '\0'), out;
    out.reserve(70000);
    std::size_t held = 0;
    long long serial = 0;
    for (;;) {
        const ssize_t got = read(fd, piece.data() + held, piece.size() - held);
        if (got <= 0) break;
        held += static_cast<std::size_t>(got);
        std::size_t start = 0;
        for (const char* end; (end = static_cast<const char*>(
                                   std::memchr(piece.data() + start, '\n', held - start)));) {
            const std::size_t stop = static_cast<std::size_t>(end - piece.data());
            const ParsedLogLine parsed =
                parseLogLine(std::string_view(piece.data() + start, stop - start));
            recount.add(parsed.record);
            const QsoRecord& r = parsed.record;
            char line[128];
            const int length = std::snprintf(line, sizeof line,
                                             "QSO:  3500 CW 2026-11-07 %.4s K9OP       %4lld B 55 "
                                             "IL    %.10s %.4s %.1s %.2s %.3s\r\n",
                                             r.utcTime().data(), ++serial, r.callsign().data(),
                                             r.rcvdNumber().data(), r.precedence().data(),
                                             r.check().data(), r.section().data());
            out.append(line, static_cast<std::size_t>(length));
            if (out.size() >= 65536) {
                if (write(1, out.data(), out.size()) < 0) return 1;
                out.clear();
            }
            start = stop + 1;
        }
        std::memmove(piece.data(), piece.data() + start, held - start);
        held -= start;
    }
    if (write(1, out.data(), out.size()) < 0) return 1;
    close(fd);
    std::fprintf(stderr, "%lld lines, score %lld\n", serial, recount.score());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "make") return make(argv[2], std::atol(argv[3]));
    if (argc == 3 && std::string(argv[1]) == "cabrillo") return cabrillo(argv[2]);
    std::fprintf(stderr, "usage: logvane_export_floor make FOLDER N | cabrillo LOG\n");
    return 2;
}
