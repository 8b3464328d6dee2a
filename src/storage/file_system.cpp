#include "storage/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace logvane {
namespace {

int failed(long long rc) { return rc < 0 ? static_cast<int>(-rc) : 0; }

class PosixFileSystem : public FileSystem {
  public:
    int open(const std::string& path, int flags, int mode) override {
        int fd;
        do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
        while (fd < 0 && errno == EINTR);
        return fd < 0 ? -errno : fd;
    }
    long long readAt(int fd, char* buffer, std::size_t size, long long offset) override {
        ssize_t n;
        do n = ::pread(fd, buffer, size, static_cast<off_t>(offset));
        while (n < 0 && errno == EINTR);
        return n < 0 ? -errno : n;
    }
    long long write(int fd, const char* data, std::size_t size) override {
        ssize_t n;
        do n = ::write(fd, data, size);
        while (n < 0 && errno == EINTR);
        return n < 0 ? -errno : n;
    }
    int fsync(int fd) override { return ::fsync(fd) < 0 ? -errno : 0; }
    // Never retried: after a failed close the descriptor is gone and may already be reused.
    int close(int fd) override { return ::close(fd) < 0 ? -errno : 0; }
    int ftruncate(int fd, long long length) override {
        return ::ftruncate(fd, static_cast<off_t>(length)) < 0 ? -errno : 0;
    }
    long long fileSize(int fd) override {
        struct stat info {};
        if (::fstat(fd, &info) < 0) return -errno;
        return info.st_size;
    }
    int rename(const std::string& from, const std::string& to) override {
        return ::rename(from.c_str(), to.c_str()) < 0 ? -errno : 0;
    }
    int unlink(const std::string& path) override { return ::unlink(path.c_str()) < 0 ? -errno : 0; }
    int access(const std::string& path, int mode) override {
        return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) < 0 ? -errno : 0;
    }
};

IoError ioError(const std::string& path, long long rc) {
    return IoError{path, std::strerror(failed(rc))};
}

// Writes every byte, going on after short writes; 0 or -errno.
long long writeAll(FileSystem& files, int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        long long n = files.write(fd, bytes.data(), bytes.size());
        if (n < 0) return n;
        if (n == 0) return -EIO;  // no progress would loop for ever
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A new or renamed name is durable only once its folder is synced.
long long syncFolder(FileSystem& files, const std::string& path) {
    int fd = files.open(folderOf(path), O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0) return fd;
    int rc = files.fsync(fd);
    int closed = files.close(fd);
    return rc < 0 ? rc : closed;
}

// Takes back an append whose descriptor is already gone.
void cutBack(FileSystem& files, const std::string& path, long long oldLength) {
    int fd = files.open(path, O_WRONLY, 0);
    if (fd < 0) return;
    files.ftruncate(fd, oldLength);
    files.fsync(fd);
    files.close(fd);
}

}  // namespace

bool FileSystem::canRead(const std::string& path) {
    int fd = open(path, O_RDONLY, 0);
    if (fd < 0) return false;
    close(fd);
    return true;
}

FileRead FileSystem::readFile(const std::string& path) {
    FileRead result;
    int fd = open(path, O_RDONLY, 0);
    if (fd < 0) {
        result.error = ioError(path, fd);
        return result;
    }
    long long size = fileSize(fd);
    if (size > 0) result.bytes.reserve(static_cast<std::size_t>(size));
    char buffer[65536];
    for (;;) {
        long long n =
            readAt(fd, buffer, sizeof buffer, static_cast<long long>(result.bytes.size()));
        if (n < 0) {
            result.error = ioError(path, n);
            result.bytes.clear();
            break;
        }
        if (n == 0) break;
        result.bytes.append(buffer, static_cast<std::size_t>(n));
    }
    // Everything has been read; a failing close cannot change that.
    close(fd);
    return result;
}

FileSystem& realFileSystem() {
    static PosixFileSystem fs;
    return fs;
}

std::string temporaryPathFor(const std::string& path) { return path + ".logvane-tmp"; }

std::optional<IoError> appendDurably(FileSystem& files, const std::string& path,
                                     std::string_view bytes) {
    int fd = files.open(path, O_WRONLY | O_APPEND, 0);
    // A new file appears whole or not at all: a crash must not leave an empty log behind.
    if (fd == -ENOENT) return replaceDurably(files, path, bytes);
    if (fd < 0) return ioError(path, fd);

    long long oldLength = files.fileSize(fd);
    long long rc = oldLength < 0 ? oldLength : writeAll(files, fd, bytes);
    if (rc == 0) rc = files.fsync(fd);
    if (rc < 0) {
        if (oldLength >= 0) files.ftruncate(fd, oldLength);
        files.close(fd);
        return ioError(path, rc);
    }
    rc = files.close(fd);
    if (rc < 0) {
        // The caller will retry; without taking the line back the retry would double it.
        cutBack(files, path, oldLength);
        return ioError(path, rc);
    }
    return std::nullopt;
}

std::optional<IoError> replaceDurably(FileSystem& files, const std::string& path,
                                      std::string_view bytes) {
    const std::string temporary = temporaryPathFor(path);
    int fd = files.open(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return ioError(path, fd);
    long long rc = writeAll(files, fd, bytes);
    if (rc == 0) rc = files.fsync(fd);
    long long closed = files.close(fd);
    if (rc == 0) rc = closed;
    if (rc == 0) rc = files.rename(temporary, path);
    if (rc < 0) {
        files.unlink(temporary);
        return ioError(path, rc);
    }
    rc = syncFolder(files, path);
    if (rc < 0) return ioError(path, rc);
    return std::nullopt;
}

}  // namespace logvane
