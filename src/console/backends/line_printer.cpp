/*
 * Appends one log line per call through a fresh open, write and close, so no descriptor outlives
 * the call and a failure is returned by the call that met it.
 */
#include "console/backends/line_printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace logvane {

LinePrinter::LinePrinter(std::string path) : chosen_(std::move(path)) {}

std::optional<IoError> LinePrinter::printLine(std::string_view line) {
    const std::string& target = path();
    if (target.empty()) return IoError{"printer", "no printer file was named"};
    auto failure = [&] { return IoError{target, std::strerror(errno)}; };

    int fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return failure();
    std::string bytes(line);
    bytes += "\r\n";
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The error is built before the close, which could overwrite errno.
            IoError error = failure();
            ::close(fd);
            return error;
        }
        done += static_cast<std::size_t>(n);
    }
    // Some write errors surface only at close, so its result decides success too.
    if (::close(fd) != 0) return failure();
    return std::nullopt;
}

}  // namespace logvane
