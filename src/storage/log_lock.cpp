#include "storage/log_lock.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace logvane {
namespace {

std::string absolutePlace(const std::string& path) {
    std::error_code error;
    std::filesystem::path place = std::filesystem::weakly_canonical(path, error);
    return error ? path : place.lexically_normal().string();
}

}  // namespace

std::string lockPathFor(FileSystem& files, const std::string& logName) {
    return followLinks(files, logName) + ".LCK";
}

LogLock::LogLock(FileSystem& files, const std::string& logName) : files_(files) {
    const std::string path = lockPathFor(files, logName);
    int fd = files.open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0) {
        error_ = IoError{path, std::strerror(-fd)};
        return;
    }
    const int rc = files.lockExclusive(fd);
    if (rc < 0) {
        busy_ = rc == -EWOULDBLOCK;
        error_ = IoError{path, std::strerror(-rc)};
        files.close(fd);
        return;
    }
    fd_ = fd;
}

LogLock::~LogLock() {
    if (fd_ >= 0) files_.close(fd_);
}

bool namesSameFile(FileSystem& files, const std::string& a, const std::string& b) {
    FileInfo first, second;
    if (files.statPath(a, first, true) == 0 && files.statPath(b, second, true) == 0)
        return first.sameFileAs(second);
    return absolutePlace(followLinks(files, a)) == absolutePlace(followLinks(files, b));
}

}  // namespace logvane
