#pragma once
// Every file operation of the storage layer goes through this interface, one virtual per
// system call, so that tests can make any single call fail and see what is left on disk.
// On top of it sit the durable helpers that keep a committed contact safe from a crash.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/io_error.h"

namespace logvane {

// What stat tells of a file.
struct FileInfo {
    enum class Type { kRegular, kFolder, kFifo, kCharDevice, kBlockDevice, kSocket, kLink, kOther };
    Type type = Type::kOther;
    unsigned mode = 0;  // the permission bits
    unsigned owner = 0, group = 0;
    unsigned long long device = 0, inode = 0;
    long long size = 0;
    // The last change of the file's bytes, as the system keeps it.
    long long modifiedSeconds = 0, modifiedNanoseconds = 0;
    bool sameFileAs(const FileInfo& other) const {
        return device == other.device && inode == other.inode;
    }
    bool sameModificationAs(const FileInfo& other) const {
        return modifiedSeconds == other.modifiedSeconds &&
               modifiedNanoseconds == other.modifiedNanoseconds;
    }
};

// "a folder", "a named pipe (FIFO)", ...: what a file that is not a regular one is.
std::string describeFileType(FileInfo::Type type);
// The refusal of `path`, which is of `type` where a regular file was wanted.
IoError notRegularFile(const std::string& path, FileInfo::Type type);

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
    // fstat, and stat or (followLinks false) lstat.
    virtual int statFd(int fd, FileInfo& info) = 0;
    virtual int statPath(const std::string& path, FileInfo& info, bool followLinks) = 0;
    // readlink: the link's target text into `target`; 0 or -errno.
    virtual int readLink(const std::string& path, std::string& target) = 0;
    virtual int fchmod(int fd, unsigned mode) = 0;
    virtual int fchown(int fd, unsigned owner, unsigned group) = 0;
    // flock(LOCK_EX | LOCK_NB): -EWOULDBLOCK while another process holds the lock.
    virtual int lockExclusive(int fd) = 0;
    // The names in `folder` (without "." and ".."); empty when it cannot be read.
    virtual std::vector<std::string> listFolder(const std::string& folder) = 0;
    // The process's umask, which a new file's mode is cut by.
    virtual unsigned creationMask() = 0;

    // True when the file can be opened for reading (whatever stops it, it counts as absent).
    bool canRead(const std::string& path);
    // The whole file; on failure the error names `path`. With `regularOnly`, anything but a
    // regular file (a FIFO, a device, a folder) is refused without blocking on it.
    FileRead readFile(const std::string& path, bool regularOnly = false);
};

// The real file system (POSIX calls), shared by the whole program.
FileSystem& realFileSystem();

// Appends `bytes` to `path` and returns only once they are synced to disk; a missing file is
// created whole as by replaceDurably. On any failure the file is cut back to its old length
// (or never appears), so no half line is left behind, and the error names `path` with the
// system's reason.
std::optional<IoError> appendDurably(FileSystem& files, const std::string& path,
                                     std::string_view bytes);

// Syncs the file `path` and then its folder, so that both its bytes and its name are on disk.
std::optional<IoError> syncDurably(FileSystem& files, const std::string& path);

// Replaces the contents of `path` by `bytes` through a synced temporary file in the same
// folder that is renamed over it; the folder is synced last. Until the rename the old file is
// untouched; on failure the temporary is removed and the error names `path`. A symbolic link
// is followed: the file it names is replaced, in its own folder. The new file keeps the old
// one's mode and owner.
struct ReplaceOutcome {
    bool inPlace = false;  // the new file has its name (only the folder's sync may have failed)
    FileInfo file;         // the new file, as fstat saw it before the rename
};
std::optional<IoError> replaceDurably(FileSystem& files, const std::string& path,
                                      std::string_view bytes, ReplaceOutcome* outcome = nullptr);

// Writes `bytes` as the whole of `path` in place: the file is made, or cut to nothing first
// (never through a link, never a file that is not a regular one), written, synced, and its
// folder synced. A stop part way leaves a leading part of the bytes; on failure the file is
// removed. For a file whose reader tells a part from the whole and drops a part, so that the
// rename of a temporary is not needed.
std::optional<IoError> writeInPlaceDurably(FileSystem& files, const std::string& path,
                                           std::string_view bytes);

// Writes `bytes` over `path` in its place (through links to the file they name) and syncs the
// file, not its folder: the name is already on disk. A missing file, or one that cannot be
// opened for writing, is replaced by replaceDurably.
// A stop part way leaves the file cut or mixed, so this is only for a file whose new bytes a
// synced note already holds, for start-up to write again.
std::optional<IoError> overwriteDurably(FileSystem& files, const std::string& path,
                                        std::string_view bytes);

// Makes a file's bytes a piece at a time: gives each to `put`, which returns 0 or -errno, and
// returns the first failure (what follows it is not written) or 0.
using BytesProducer =
    std::function<long long(const std::function<long long(std::string_view)>& put)>;
// replaceDurably with the bytes made as they are written, so that a long file is never held.
std::optional<IoError> replaceDurablyWith(FileSystem& files, const std::string& path,
                                          const BytesProducer& produce,
                                          ReplaceOutcome* outcome = nullptr);

// Writes an output file: a regular or a new file is replaced durably as by replaceDurably; a
// device, a FIFO or a terminal (/dev/stdout) is written to directly, never replaced by a
// regular file; a folder is refused. Links are followed.
std::optional<IoError> writeOutputFile(FileSystem& files, const std::string& path,
                                       std::string_view bytes);
// The same with the bytes made as they are written.
std::optional<IoError> writeOutputFileWith(FileSystem& files, const std::string& path,
                                           const BytesProducer& produce);

// The file `path` names once every symbolic link on the way is followed; it need not exist.
// `error`, when given, gets the errno that stopped the walk (ELOOP for a circle of links).
std::string followLinks(FileSystem& files, const std::string& path, int* error = nullptr);

// True for a name replaceDurably may have used for its temporary beside `path`.
bool isTemporaryFor(const std::string& name, const std::string& path);
// Removes the temporaries that a stopped replace of `path` left in its folder.
void removeLeftoverTemporaries(FileSystem& files, const std::string& path);
// True for a temporary of the log `logName` or of any file named after it with one more
// extension ("DataFile.FRQ", "DataFile.EDT"): the name replaceDurably gives such a file's
// temporary, and no other.
bool isTemporaryOfLog(const std::string& name, const std::string& logName);
// Removes what stopped replaces of the log and of every file named after it left: the
// temporaries beside the log's name, and beside the file that each such name links to.
// Only regular files are removed, never what a link points to.
void removeLeftoverLogTemporaries(FileSystem& files, const std::string& logName);

// Refuses an existing `path` (links followed) that is not a regular file, naming it and what
// it is; a missing file is no fault here.
std::optional<IoError> refuseIfNotRegular(FileSystem& files, const std::string& path);

std::string folderOf(const std::string& path);

}  // namespace logvane
