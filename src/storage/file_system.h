#pragma once
// Every file operation of the storage layer goes through this interface, one virtual per
// system call, so that tests can make any single call fail and see what is left on disk.
// On top of it sit the durable helpers that keep a committed contact safe from a crash.

#include <optional>
#include <string>
#include <string_view>

#include "console/platform.h"

namespace logvane {

// The result of reading a whole file: its bytes, or the file and the system's reason.
struct FileRead {
    std::string bytes;
    std::optional<IoError> error;
    explicit operator bool() const { return !error; }
};

class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // The POSIX calls of the same names, except that a failure returns -errno instead of -1
    // with errno set. Descriptors are the platform's; `flags` are the O_* flags of <fcntl.h>.
    virtual int open(const std::string& path, int flags, int mode) = 0;
    // pread: up to `size` bytes from `offset`; 0 at the end of the file.
    virtual long long readAt(int fd, char* buffer, std::size_t size, long long offset) = 0;
    // write: the number of bytes taken, possibly fewer than `size`.
    virtual long long write(int fd, const char* data, std::size_t size) = 0;
    virtual int fsync(int fd) = 0;
    virtual int close(int fd) = 0;
    virtual int ftruncate(int fd, long long length) = 0;
    // fstat's st_size.
    virtual long long fileSize(int fd) = 0;
    virtual int rename(const std::string& from, const std::string& to) = 0;
    virtual int unlink(const std::string& path) = 0;
    // faccessat with the effective ids: 0 when `path` allows `mode` (R_OK, W_OK, X_OK).
    virtual int access(const std::string& path, int mode) = 0;

    // True when the file can be opened for reading (whatever stops it, it counts as absent).
    bool canRead(const std::string& path);
    // The whole file; on failure the error names `path`.
    FileRead readFile(const std::string& path);
};

// The real file system (POSIX calls), shared by the whole program.
FileSystem& realFileSystem();

// Appends `bytes` to `path` and returns only once they are synced to disk; a missing file is
// created whole as by replaceDurably. On any failure the file is cut back to its old length
// (or never appears), so no half line is left behind, and the error names `path` with the
// system's reason.
std::optional<IoError> appendDurably(FileSystem& files, const std::string& path,
                                     std::string_view bytes);

// Replaces the contents of `path` by `bytes` through a synced temporary file in the same
// folder that is renamed over it; the folder is synced last. Until the rename the old file is
// untouched; on failure the temporary is removed and the error names `path`.
std::optional<IoError> replaceDurably(FileSystem& files, const std::string& path,
                                      std::string_view bytes);

// The temporary that replaceDurably writes beside `path`.
std::string temporaryPathFor(const std::string& path);

}  // namespace logvane
