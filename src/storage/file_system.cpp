/*
 * Puts the POSIX file calls behind an interface that reports failure as -errno in the result, and
 * builds on it the reads, appends and whole-file writes that have to survive a crash. Replacement
 * is the central path: links are followed to the real target, the bytes go to a temporary beside
 * it, and that is renamed over the target once it is complete and synced. Appending and
 * overwriting work on the open file and turn to replacement when it does not exist. Temporaries
 * left by an interrupted run are found again by the same naming rule that made them.
 */
#include "storage/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>

namespace logvane {
namespace {

// Gives the positive errno of a failed result and 0 for anything else: -2 becomes 2, while a
// descriptor or byte count such as 5 becomes 0.
int failed(long long rc) { return rc < 0 ? static_cast<int>(-rc) : 0; }

// Handing the error back in the result spares callers from reading errno before a later call
// changes it. Opening, reading, writing and locking are repeated when a signal interrupts them
// before they have done anything.
class PosixFileSystem : public FileSystem {
  public:
    int open(const std::string& path, int flags, int mode) override {
        int fd;
        // O_CLOEXEC is added to every open here, so no descriptor leaks into a program started
        // with exec.
        do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
        while (fd < 0 && errno == EINTR);
        return fd < 0 ? -errno : fd;
    }
    long long readAt(int fd, char* buffer, std::size_t size, long long offset) override {
        ssize_t n;
        // pread takes its offset from the caller and leaves the descriptor's own position alone.
        // Fewer bytes than asked is no error, and 0 means the end of the file.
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
        // AT_EACCESS checks with the effective user and group, the ones an open would be judged
        // by; plain access() uses the real ones.
        return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) < 0 ? -errno : 0;
    }
    int statFd(int fd, FileInfo& info) override {
        struct stat st {};
        if (::fstat(fd, &st) < 0) return -errno;
        info = fromStat(st);
        return 0;
    }
    int statPath(const std::string& path, FileInfo& info, bool followLinks) override {
        struct stat st {};
        int rc = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
        if (rc < 0) return -errno;
        info = fromStat(st);
        return 0;
    }
    int readLink(const std::string& path, std::string& target) override {
        char buffer[4096];
        ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
        if (n < 0) return -errno;
        // readlink cuts a long target without saying so. A full buffer may therefore be a cut one
        // and is refused; the longest target taken is 4095 bytes.
        if (n == static_cast<ssize_t>(sizeof buffer)) return -ENAMETOOLONG;
        target.assign(buffer, static_cast<std::size_t>(n));
        return 0;
    }
    int fchmod(int fd, unsigned mode) override {
        return ::fchmod(fd, static_cast<mode_t>(mode)) < 0 ? -errno : 0;
    }
    int fchown(int fd, unsigned owner, unsigned group) override {
        return ::fchown(fd, owner, group) < 0 ? -errno : 0;
    }
    int lockExclusive(int fd) override {
        int rc;
        // With LOCK_NB a lock held elsewhere fails at once instead of waiting. The lock belongs to
        // the open file, so the descriptor has to stay open for as long as the lock is needed.
        do rc = ::flock(fd, LOCK_EX | LOCK_NB);
        while (rc < 0 && errno == EINTR);
        return rc < 0 ? -errno : 0;
    }
    std::vector<std::string> listFolder(const std::string& folder) override {
        std::vector<std::string> names;
        DIR* dir = ::opendir(folder.c_str());
        // A folder that cannot be opened looks the same to the caller as an empty one.
        if (!dir) return names;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
        return names;
    }
    unsigned creationMask() override { return mask_; }

  private:
    static FileInfo fromStat(const struct stat& st) {
        FileInfo info;
        using T = FileInfo::Type;
        info.type = S_ISREG(st.st_mode)    ? T::kRegular
                    : S_ISDIR(st.st_mode)  ? T::kFolder
                    : S_ISFIFO(st.st_mode) ? T::kFifo
                    : S_ISCHR(st.st_mode)  ? T::kCharDevice
                    : S_ISBLK(st.st_mode)  ? T::kBlockDevice
                    : S_ISSOCK(st.st_mode) ? T::kSocket
                    : S_ISLNK(st.st_mode)  ? T::kLink
                                           : T::kOther;
        // Keeps the permission bits with set-user, set-group and sticky, and drops the type bits,
        // so the value can go straight to fchmod.
        info.mode = st.st_mode & 07777;
        info.owner = st.st_uid;
        info.group = st.st_gid;
        info.device = st.st_dev;
        info.inode = st.st_ino;
        info.size = st.st_size;
        info.modifiedSeconds = st.st_mtim.tv_sec;
        info.modifiedNanoseconds = st.st_mtim.tv_nsec;
        return info;
    }
    // Read once, while the program is still single-threaded: umask can only be read by setting it.
    static unsigned readMask() {
        mode_t mask = ::umask(022);
        ::umask(mask);
        return mask;
    }
    unsigned mask_ = readMask();
};

// Takes the negative result as it came from the call; a positive errno would be read as no
// failure, which is why callers negate one they hold.
IoError ioError(const std::string& path, long long rc) {
    return IoError{path, std::strerror(failed(rc))};
}

// Writes every byte, going on after short writes; 0 or -errno.
long long writeAll(FileSystem& files, int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // If 10 bytes are given and 4 are taken, the view shrinks to the last 6 and the next turn
        // writes those. After an error the earlier pieces stay in the file, so undoing them is
        // left to the caller.
        long long n = files.write(fd, bytes.data(), bytes.size());
        if (n < 0) return n;
        if (n == 0) return -EIO;  // no progress would loop for ever
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

std::string baseNameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mark and the suffix length serve both making and recognising temporaries. If either changes,
// leftovers made under the old rule are no longer found.
constexpr std::string_view kTemporaryMark = ".logvane-tmp.";
constexpr std::size_t kTemporarySuffixLength = 6;

// A name beside `target` that nothing else uses: the open with O_EXCL proves it.
std::string temporaryCandidate(const std::string& target) {
    static std::mt19937_64 random{std::random_device{}()};
    // Letters and digits only, because isTemporaryFor accepts nothing else in the suffix. The
    // array's closing null is left out of the draw below by the minus 1.
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix;
    for (std::size_t i = 0; i < kTemporarySuffixLength; ++i)
        suffix += kLetters[random() % (sizeof kLetters - 1)];
    return target + std::string(kTemporaryMark) + suffix;
}

// Opens a fresh temporary beside `target`, readable by nobody else until it is complete;
// never through a link or over an existing file.
int openTemporary(FileSystem& files, const std::string& target, std::string& temporary) {
    for (int attempt = 0;; ++attempt) {
        temporary = temporaryCandidate(target);
        int fd = files.open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        // Only a name already taken is worth another try; success or any other error is returned
        // at once. Attempts run from 0 to 100, so after 101 taken names the caller gets -EEXIST.
        if (fd != -EEXIST || attempt == 100) return fd;
    }
}

// A new or renamed name is durable only once its folder is synced.
long long syncFolder(FileSystem& files, const std::string& path) {
    int fd = files.open(folderOf(path), O_RDONLY | O_DIRECTORY, 0);
    if (fd < 0) return fd;
    int rc = files.fsync(fd);
    int closed = files.close(fd);
    // The folder is closed whatever the sync said, and the sync's error is reported ahead of the
    // close's.
    return rc < 0 ? rc : closed;
}

// Takes back an append whose descriptor is already gone.
void cutBack(FileSystem& files, const std::string& path, long long oldLength) {
    // Works by path because there is no descriptor left to use. Failures are ignored: the caller
    // is already reporting the close that failed.
    int fd = files.open(path, O_WRONLY, 0);
    if (fd < 0) return;
    files.ftruncate(fd, oldLength);
    files.fsync(fd);
    files.close(fd);
}

}  // namespace

std::string describeFileType(FileInfo::Type type) {
    switch (type) {
        case FileInfo::Type::kRegular:
            return "a regular file";
        case FileInfo::Type::kFolder:
            return "a folder";
        case FileInfo::Type::kFifo:
            return "a named pipe (FIFO)";
        case FileInfo::Type::kCharDevice:
            return "a character device";
        case FileInfo::Type::kBlockDevice:
            return "a block device";
        case FileInfo::Type::kSocket:
            return "a socket";
        case FileInfo::Type::kLink:
            return "a symbolic link";
        case FileInfo::Type::kOther:
            break;
    }
    return "not a regular file";
}

IoError notRegularFile(const std::string& path, FileInfo::Type type) {
    return IoError{path, "is " + describeFileType(type) + ", not a regular file"};
}

std::string folderOf(const std::string& path) {
    // "logs/june.log" gives "logs", "june.log" gives "." and "/june.log" gives "/", so the result
    // can always be opened as a folder name.
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool FileSystem::canRead(const std::string& path) {
    // Without O_NONBLOCK a FIFO with no writer would hold the open for ever.
    int fd = open(path, O_RDONLY | O_NONBLOCK, 0);
    if (fd < 0) return false;
    close(fd);
    return true;
}

FileRead FileSystem::readFile(const std::string& path, bool regularOnly) {
    FileRead result;
    // O_NONBLOCK lets a FIFO open without a writer, so the type check below gets its turn. That
    // check is made on the open descriptor, so the file judged is the one that is read.
    int fd = open(path, O_RDONLY | (regularOnly ? O_NONBLOCK : 0), 0);
    if (fd < 0) {
        result.error = ioError(path, fd);
        return result;
    }
    if (regularOnly) {
        FileInfo info;
        int rc = statFd(fd, info);
        if (rc < 0 || info.type != FileInfo::Type::kRegular) {
            result.error = rc < 0 ? ioError(path, rc) : notRegularFile(path, info.type);
            close(fd);
            return result;
        }
    }
    long long size = fileSize(fd);
    // The size only saves reallocations. The loop reads until it gets 0 bytes, so a file that
    // grows meanwhile, or one that reports size 0 yet has content, is still read to its end.
    if (size > 0) result.bytes.reserve(static_cast<std::size_t>(size));
    char buffer[65536];
    for (;;) {
        long long n =
            readAt(fd, buffer, sizeof buffer, static_cast<long long>(result.bytes.size()));
        if (n < 0) {
            result.error = ioError(path, n);
            // Part of a file must not pass for the whole, so an error leaves no bytes.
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
    // Built on the first call, and the umask is read at that moment, so the first call belongs
    // before any other thread is started.
    static PosixFileSystem fs;
    return fs;
}

namespace {

// followLinks, also giving what lstat said of the file it ends at: `endRc` 0 with its `end`
// info (the file's own, as it is no link), or the lstat's -errno.
std::string followLinksTo(FileSystem& files, const std::string& path, int* error, FileInfo& end,
                          int& endRc) {
    if (error) *error = 0;
    // Stands for "no file seen" on the ways out that never reach an end: an unreadable link or too
    // many hops.
    endRc = -ENOENT;
    std::string current = path;
    // As many links as the system itself follows before it gives up with ELOOP.
    for (int hop = 0; hop < 40; ++hop) {
        FileInfo info;
        int rc = files.statPath(current, info, false);
        if (rc < 0 || info.type != FileInfo::Type::kLink) {
            // A missing end is not an error, since the path may name a file still to be made. A
            // link to a missing file thus gives the name it points to, with endRc -ENOENT.
            if (error && rc < 0 && rc != -ENOENT) *error = -rc;
            endRc = rc;
            end = info;
            return current;
        }
        std::string target;
        rc = files.readLink(current, target);
        if (rc < 0 || target.empty()) {
            if (error) *error = rc < 0 ? -rc : ENOENT;
            return current;
        }
        // A relative target counts from the link's own folder: "logs/now" pointing to "june.log"
        // becomes "logs/june.log". A link named without a folder needs no prefix, as its target is
        // already relative to the working folder.
        if (target[0] != '/' && current.find('/') != std::string::npos)
            target = folderOf(current) + "/" + target;
        current = target;
    }
    if (error) *error = ELOOP;
    return path;
}

}  // namespace

std::string followLinks(FileSystem& files, const std::string& path, int* error) {
    FileInfo end;
    int endRc = 0;
    return followLinksTo(files, path, error, end, endRc);
}

bool isTemporaryFor(const std::string& name, const std::string& path) {
    // For "logs/june.log" the name "june.log.logvane-tmp.a1B2c3" matches; a suffix of five or
    // seven characters does not.
    const std::string prefix = baseNameOf(path) + std::string(kTemporaryMark);
    if (name.size() != prefix.size() + kTemporarySuffixLength || !name.starts_with(prefix))
        return false;
    // The cast matters: isalnum is undefined for a negative char, which a byte above 127 may be.
    for (std::size_t i = prefix.size(); i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

namespace {

// `name` in the folder of `path` (the path's own folder part kept as written).
std::string besidePath(const std::string& path, const std::string& name) {
    return path.find('/') == std::string::npos ? name : folderOf(path) + "/" + name;
}

void removeIfRegular(FileSystem& files, const std::string& leftover) {
    FileInfo info;
    // Only the regular files this program makes; never what a link points to.
    if (files.statPath(leftover, info, false) == 0 && info.type == FileInfo::Type::kRegular)
        files.unlink(leftover);
}

// True for the log's own name or the log's name and one extension.
bool isNamedAfterLog(std::string_view name, std::string_view base) {
    // With the base "june.log", the names "june.log" and "june.log.bak" match, while "june.logs",
    // "june.log." and "june.log.a.b" do not.
    if (!name.starts_with(base)) return false;
    name.remove_prefix(base.size());
    if (name.empty()) return true;
    return name.size() > 1 && name[0] == '.' &&
           name.substr(1).find_first_of("./") == std::string_view::npos;
}

}  // namespace

void removeLeftoverTemporaries(FileSystem& files, const std::string& path) {
    // Temporaries are made beside the file a link ends at, so that folder is the one searched. A
    // replacement still running has a temporary that matches too, so none may be under way for
    // this path.
    const std::string target = followLinks(files, path);
    for (const std::string& name : files.listFolder(folderOf(target)))
        if (isTemporaryFor(name, target)) removeIfRegular(files, besidePath(target, name));
}

bool isTemporaryOfLog(const std::string& name, const std::string& logName) {
    // Counts back from the end: the mark has 13 characters and the suffix 6, so in
    // "june.log.bak.logvane-tmp.a1B2c3", 31 long, the mark starts at 12 and the owner is
    // "june.log.bak". The length test comes first because the unsigned subtraction would wrap on a
    // shorter name.
    const std::size_t markAt = name.size() >= kTemporaryMark.size() + kTemporarySuffixLength
                                   ? name.size() - kTemporaryMark.size() - kTemporarySuffixLength
                                   : std::string::npos;
    if (markAt == std::string::npos || name.compare(markAt, kTemporaryMark.size(), kTemporaryMark))
        return false;
    const std::string owner = name.substr(0, markAt);
    return isNamedAfterLog(owner, baseNameOf(logName)) &&
           isTemporaryFor(name, besidePath(logName, owner));
}

void removeLeftoverLogTemporaries(FileSystem& files, const std::string& logName) {
    const std::string base = baseNameOf(logName);
    // The names are collected before the loop starts, so removing files does not disturb the
    // listing.
    for (const std::string& name : files.listFolder(folderOf(logName))) {
        if (isTemporaryOfLog(name, logName)) {
            removeIfRegular(files, besidePath(logName, name));
            continue;
        }
        // A file named after the log may be a link: its temporaries lie beside its target.
        FileInfo info;
        const std::string path = besidePath(logName, name);
        if (isNamedAfterLog(name, base) && files.statPath(path, info, false) == 0 &&
            info.type == FileInfo::Type::kLink)
            removeLeftoverTemporaries(files, path);
    }
}

std::optional<IoError> refuseIfNotRegular(FileSystem& files, const std::string& path) {
    FileInfo info;
    // A path that cannot be examined is let through: it may be a file yet to be created, and for
    // anything else the later open gives the error.
    if (files.statPath(path, info, true) < 0 || info.type == FileInfo::Type::kRegular)
        return std::nullopt;
    return notRegularFile(path, info.type);
}

namespace {

// Stats the file open at `fd` into `info`, the stat's code in `statRc`; a file that is not a
// regular one is closed and refused.
std::optional<IoError> closeIfNotRegular(FileSystem& files, int fd, const std::string& path,
                                         FileInfo& info, long long& statRc) {
    // Only a refusal closes the descriptor. After a failed stat it is still open and nothing is
    // returned, so the caller has to test statRc and close it.
    statRc = files.statFd(fd, info);
    if (statRc != 0 || info.type == FileInfo::Type::kRegular) return std::nullopt;
    files.close(fd);
    return notRegularFile(path, info.type);
}

}  // namespace

std::optional<IoError> appendDurably(FileSystem& files, const std::string& path,
                                     std::string_view bytes) {
    int fd = files.open(path, O_WRONLY | O_APPEND | O_NONBLOCK, 0);
    // A new file appears whole or not at all: a crash must not leave an empty log behind.
    if (fd == -ENOENT) return replaceDurably(files, path, bytes);
    if (fd < 0) return ioError(path, fd);

    FileInfo info;
    long long oldLength = 0;
    if (std::optional<IoError> refused = closeIfNotRegular(files, fd, path, info, oldLength))
        return refused;
    // Until here oldLength holds the stat's code: 0 is now replaced by the real size, and a
    // negative code skips the write and becomes the error.
    if (oldLength == 0) oldLength = info.size;
    long long rc = oldLength < 0 ? oldLength : writeAll(files, fd, bytes);
    if (rc == 0) rc = files.fsync(fd);
    if (rc < 0) {
        // Takes off whatever part was written: if 10 of 30 bytes reached a file of 120, it goes
        // back to 120. The error reported remains the one that stopped the append.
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

namespace {

BytesProducer wholeBytes(std::string_view bytes) {
    // Captures the view, not the bytes, so the caller's buffer has to outlive the producer's run.
    return [bytes](const std::function<long long(std::string_view)>& put) { return put(bytes); };
}

long long produceInto(FileSystem& files, int fd, const BytesProducer& produce) {
    // The producer's own result decides success, so it has to pass on a negative code it gets from
    // put; otherwise a cut-off write would count as complete.
    return produce([&files, fd](std::string_view piece) { return writeAll(files, fd, piece); });
}

}  // namespace

std::optional<IoError> writeOutputFile(FileSystem& files, const std::string& path,
                                       std::string_view bytes) {
    return writeOutputFileWith(files, path, wholeBytes(bytes));
}

std::optional<IoError> writeOutputFileWith(FileSystem& files, const std::string& path,
                                           const BytesProducer& produce) {
    FileInfo info;
    // Regular and missing files are replaced whole. A device or FIFO is written directly below,
    // since a rename would put a plain file in its place.
    if (files.statPath(path, info, true) < 0 || info.type == FileInfo::Type::kRegular)
        return replaceDurablyWith(files, path, produce);
    if (info.type == FileInfo::Type::kFolder) return IoError{path, "is a folder"};
    // Opening a FIFO waits for its reader: that is what writing to one means.
    int fd = files.open(path, O_WRONLY, 0);
    if (fd < 0) return ioError(path, fd);
    long long rc = produceInto(files, fd, produce);
    long long closed = files.close(fd);
    if (rc == 0) rc = closed;
    if (rc < 0) return ioError(path, rc);
    return std::nullopt;
}

std::optional<IoError> syncDurably(FileSystem& files, const std::string& path) {
    int fd = files.open(path, O_RDONLY | O_NONBLOCK, 0);
    if (fd < 0) return ioError(path, fd);
    long long rc = files.fsync(fd);
    long long closed = files.close(fd);
    if (rc == 0) rc = closed;
    // The folder synced is the one holding the link's target, where the file's real name is.
    if (rc == 0) rc = syncFolder(files, followLinks(files, path));
    if (rc < 0) return ioError(path, rc);
    return std::nullopt;
}

std::optional<IoError> writeInPlaceDurably(FileSystem& files, const std::string& path,
                                           std::string_view bytes) {
    // O_NOFOLLOW makes the open fail if the last part of the path is a link. Emptying waits for
    // the type check, so O_TRUNC is not among the flags.
    int fd = files.open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0) return ioError(path, fd);
    FileInfo info;
    long long rc = 0;
    if (std::optional<IoError> refused = closeIfNotRegular(files, fd, path, info, rc))
        return refused;
    if (rc == 0) rc = files.ftruncate(fd, 0);
    if (rc == 0) rc = writeAll(files, fd, bytes);
    if (rc == 0) rc = files.fsync(fd);
    const long long closed = files.close(fd);
    if (rc == 0) rc = closed;
    if (rc == 0) rc = syncFolder(files, path);
    if (rc < 0) {
        // A failure removes the file, even one that existed before: its old content may already be
        // cut away, and a partial file must not be taken for a whole one.
        files.unlink(path);
        return ioError(path, rc);
    }
    return std::nullopt;
}

std::optional<IoError> overwriteDurably(FileSystem& files, const std::string& path,
                                        std::string_view bytes) {
    int linkError = 0;
    // Links are resolved here so that the open can refuse one with O_NOFOLLOW. The file itself is
    // then written, which keeps its inode, owner and mode; a failure midway can leave new bytes
    // followed by old ones.
    const std::string target = followLinks(files, path, &linkError);
    if (linkError) return ioError(path, -linkError);
    const int fd = files.open(target, O_WRONLY | O_NOFOLLOW | O_NONBLOCK, 0);
    // A file the program may not write to (read-only, or another user's) is replaced, as the
    // folder allows and as every other write of it does.
    if (fd == -ENOENT || fd == -EACCES || fd == -EPERM) return replaceDurably(files, path, bytes);
    if (fd < 0) return ioError(path, fd);
    FileInfo info;
    long long rc = 0;
    if (std::optional<IoError> refused = closeIfNotRegular(files, fd, path, info, rc))
        return refused;
    // The new bytes first and the cut after: a reader that stops at its line's end meanwhile
    // reads the whole new line, never an empty file.
    if (rc == 0) rc = writeAll(files, fd, bytes);
    // Writing 50 bytes over 80 leaves 30 old ones at the end, which are cut here; new content as
    // long or longer has already covered everything.
    if (rc == 0 && info.size > static_cast<long long>(bytes.size()))
        rc = files.ftruncate(fd, static_cast<long long>(bytes.size()));
    if (rc == 0) rc = files.fsync(fd);
    const long long closed = files.close(fd);
    if (rc == 0) rc = closed;
    if (rc < 0) return ioError(path, rc);
    return std::nullopt;
}

std::optional<IoError> replaceDurably(FileSystem& files, const std::string& path,
                                      std::string_view bytes, ReplaceOutcome* outcome) {
    return replaceDurablyWith(files, path, wholeBytes(bytes), outcome);
}

std::optional<IoError> replaceDurablyWith(FileSystem& files, const std::string& path,
                                          const BytesProducer& produce, ReplaceOutcome* outcome) {
    // Stays false on every return before the rename, telling the caller that the old file still
    // stands.
    if (outcome) outcome->inPlace = false;
    int linkError = 0;
    FileInfo old;
    int statRc = 0;
    // The walk's last lstat is the file's own stat: it is no link.
    const std::string target = followLinksTo(files, path, &linkError, old, statRc);
    if (linkError) return ioError(path, -linkError);
    if (statRc < 0 && statRc != -ENOENT) return ioError(path, statRc);
    const bool hadFile = statRc == 0;
    // Checked before anything is created, because the rename would put a regular file in the place
    // of a device or FIFO.
    if (hadFile && old.type != FileInfo::Type::kRegular) return notRegularFile(path, old.type);
    std::string temporary;
    int fd = openTemporary(files, target, temporary);
    if (fd < 0) return ioError(path, fd);
    long long rc = produceInto(files, fd, produce);
    if (rc == 0 && hadFile) {
        // Not being allowed to give the file away is no reason to lose the write.
        rc = files.fchown(fd, old.owner, old.group);
        if (rc == -EPERM) rc = 0;
    }
    // Comes after fchown, which may clear the set-user and set-group bits. A replaced file keeps
    // its old mode; a new one gets what a plain create would give, 0644 under a mask of 022.
    if (rc == 0) rc = files.fchmod(fd, hadFile ? old.mode : 0666 & ~files.creationMask());
    // The content has to be on disk before the rename, or a crash could leave the target's name on
    // a file with missing data.
    if (rc == 0) rc = files.fsync(fd);
    // Taken after the owner, mode and content are final. The rename keeps the inode, so this also
    // describes the file under its target name.
    if (rc == 0 && outcome) rc = files.statFd(fd, outcome->file);
    long long closed = files.close(fd);
    if (rc == 0) rc = closed;
    // The switch is atomic: a reader opening the target gets the old file or the new one. It works
    // because the temporary lies in the same folder, as a rename cannot cross file systems.
    if (rc == 0) rc = files.rename(temporary, target);
    if (rc < 0) {
        files.unlink(temporary);
        return ioError(path, rc);
    }
    // Set before the folder sync, so an error from that sync comes with inPlace true: the new
    // content is already under the target's name, though the name may not yet survive a crash.
    if (outcome) outcome->inPlace = true;
    rc = syncFolder(files, target);
    if (rc < 0) return ioError(path, rc);
    return std::nullopt;
}

}  // namespace logvane
