#include "config/config_source.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace logvane::config {
namespace {

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

// Why a thing that is not a regular file is refused.
std::string notRegular(mode_t mode) {
    return S_ISDIR(mode) ? "is a folder, not a file"
                         : "is " + kindOf(mode) + ", not a regular file";
}

std::string tooLarge(std::int64_t size) {
    return "is too large: " + std::to_string(size) + " bytes, where a config file has at most " +
           std::to_string(kConfigSizeLimit) + " (1 MB)";
}

std::string systemReason(int error) {
    return std::string("cannot read it: ") + std::strerror(error);
}

// Why stat() failed on `path`, with a link's own trouble said plainly.
std::string statFailure(const std::string& path, int error) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (error == ELOOP) return "is a link in a loop of links";
        if (error == ENOENT) {
            char target[PATH_MAX];
            const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
            std::string to = n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "?";
            return "is a link to " + to + ", which does not exist";
        }
    }
    return systemReason(error);
}

}  // namespace

bool configFileExists(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) return true;
    // A folder that cannot be searched may hide one: the refusal then says so.
    return errno != ENOENT && errno != ENOTDIR;
}

std::optional<std::string> readConfigBytes(const std::string& path, std::string& text) {
    // Looked at before it is opened: opening a FIFO waits for a writer, opening a device may
    // do something to it.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return statFailure(path, errno);
    if (!S_ISREG(info.st_mode)) return notRegular(info.st_mode);
    if (info.st_size > kConfigSizeLimit) return tooLarge(info.st_size);

    // O_NONBLOCK in case it was swapped for a FIFO since; checked again on what was opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return statFailure(path, errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &info) != 0) return systemReason(errno);
    if (!S_ISREG(info.st_mode)) return notRegular(info.st_mode);
    if (info.st_size > kConfigSizeLimit) return tooLarge(info.st_size);

    // Read up to one byte past the limit: a file that grows, or one whose size is not told
    // (as under /proc), is still never read further.
    text.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return systemReason(errno);
        if (n == 0) return std::nullopt;
        text.append(buffer, static_cast<std::size_t>(n));
        if (static_cast<std::int64_t>(text.size()) > kConfigSizeLimit)
            return "is too large: more than " + std::to_string(kConfigSizeLimit) +
                   " bytes, where a config file has at most " + std::to_string(kConfigSizeLimit) +
                   " (1 MB)";
    }
}

}  // namespace logvane::config
