#include "storage/log_lock.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace logvane {
namespace {

constexpr std::string_view kLockSuffix = ".LCK";

std::string absolutePlace(const std::string& path) {
    std::error_code error;
    std::filesystem::path place = std::filesystem::weakly_canonical(path, error);
    return error ? path : place.lexically_normal().string();
}

// A FIFO can be locked like a file, and opening it without blocking has no effect; anything
// else but a regular file is no lock file.
bool lockable(FileInfo::Type type) {
    return type == FileInfo::Type::kRegular || type == FileInfo::Type::kFifo;
}

}  // namespace

std::string lockPathFor(FileSystem& files, const std::string& logName) {
    return followLinks(files, logName) + std::string(kLockSuffix);
}

LogLock::LogLock(FileSystem& files, const std::string& logName)
    : files_(files), path_(lockPathFor(files, logName)) {
    logPath_ = path_.substr(0, path_.size() - kLockSuffix.size());
    // A lock file that another run removes or makes while this one opens it is tried again.
    for (int attempt = 0; attempt < 20; ++attempt)
        if (tryToTake()) return;
    if (!error_) error_ = IoError{path_, "it keeps changing"};
}

bool LogLock::tryToTake() {
    FileInfo found;
    const int statRc = files_.statPath(path_, found, /*followLinks=*/false);
    if (statRc < 0 && statRc != -ENOENT) {
        error_ = IoError{path_, std::strerror(-statRc)};
        return true;
    }
    const bool creating = statRc == -ENOENT;
    if (!creating && !lockable(found.type)) {
        error_ = IoError{path_, "it is " + describeFileType(found.type)};
        return true;
    }
    // Never through a link, and never waiting for a FIFO's other end; nothing is written to it.
    const int fd = files_.open(
        path_, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | (creating ? O_CREAT | O_EXCL : 0), 0666);
    if (fd == -EEXIST || (fd == -ENOENT && !creating)) return false;
    if (fd < 0) {
        error_ = IoError{path_, std::strerror(-fd)};
        return true;
    }
    // Closed however this try ends, unless the lock is kept.
    struct Descriptor {
        FileSystem& files;
        int fd;
        ~Descriptor() {
            if (fd >= 0) files.close(fd);
        }
    } descriptor{files_, fd};
    FileInfo opened;
    int rc = files_.statFd(fd, opened);
    if (rc == 0 && !lockable(opened.type)) {
        error_ = IoError{path_, "it is " + describeFileType(opened.type)};
        return true;
    }
    if (rc == 0) rc = files_.lockExclusive(fd);
    if (rc < 0) {
        busy_ = rc == -EWOULDBLOCK;
        error_ = IoError{path_, std::strerror(-rc)};
        return true;
    }
    // A run that ended just now may have removed the file after this one opened it: a lock on
    // a file that no longer has the name locks nobody else out.
    FileInfo named;
    if (files_.statPath(path_, named, /*followLinks=*/false) < 0 || !named.sameFileAs(opened))
        return false;
    fd_ = std::exchange(descriptor.fd, -1);
    created_ = creating;
    return true;
}

LogLock::~LogLock() {
    if (fd_ < 0) return;
    // A destructor must not throw, whatever the file layer under it does.
    try {
        FileInfo log, named, mine;
        // Removed while still locked, so that no other run can take it in between.
        if (created_ && files_.statPath(logPath_, log, /*followLinks=*/true) == -ENOENT &&
            files_.statPath(path_, named, /*followLinks=*/false) == 0 &&
            files_.statFd(fd_, mine) == 0 && named.sameFileAs(mine))
            files_.unlink(path_);
    } catch (...) {
    }
    files_.close(fd_);
}

bool namesSameFile(FileSystem& files, const std::string& a, const std::string& b) {
    FileInfo first, second;
    if (files.statPath(a, first, true) == 0 && files.statPath(b, second, true) == 0)
        return first.sameFileAs(second);
    return absolutePlace(followLinks(files, a)) == absolutePlace(followLinks(files, b));
}

}  // namespace logvane
