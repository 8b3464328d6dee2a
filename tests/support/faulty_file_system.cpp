/*
 * File operations pass through enter, which counts the call, records its name and then lets it
 * through, returns an injected error or throws the simulated crash. Faults are armed beforehand by
 * position or by name, and all operations share one count, so the order of calls decides which one
 * is hit. Descriptors opened here are tracked until they are closed, so that the destructor can
 * release those a crash left behind.
 */
#include "support/faulty_file_system.h"

#include <cerrno>

namespace logvane {

// Goes straight to inner_, so these closes are neither counted nor failed, and no simulated crash
// can be thrown from a destructor.
FaultyFileSystem::~FaultyFileSystem() {
    for (int fd : open_) inner_.close(fd);
}

// With 5 calls made and n = 1, failAt_ becomes 6, which enter reaches on the next call. Arming
// again replaces the earlier position.
void FaultyFileSystem::failCall(int n, int error) {
    failAt_ = calls_ + n;
    failError_ = error;
}

void FaultyFileSystem::failEvery(const std::string& name, int error) {
    failName_ = name;
    failNameError_ = error;
}

// Zero disarms a position because enter increments calls_ before comparing, so the count is never
// 0 there. The count and the recorded names carry on.
void FaultyFileSystem::heal() {
    failAt_ = crashAt_ = 0;
    tornCrash_ = false;
    failName_.clear();
    spaceLeft_ = -1;
}

int FaultyFileSystem::enter(const char* name) {
    ++calls_;
    names_.emplace_back(name);
    // The crash is tested first, so it wins over a failure armed for the same call. The name is
    // already recorded by then.
    if (calls_ == crashAt_) throw SimulatedCrash();
    if (calls_ == failAt_) return -failError_;
    if (!failName_.empty() && failName_ == name) return -failNameError_;
    return 0;
}

int FaultyFileSystem::open(const std::string& path, int flags, int mode) {
    if (int rc = enter("open")) return rc;
    int fd = inner_.open(path, flags, mode);
    if (fd >= 0) open_.insert(fd);
    return fd;
}

long long FaultyFileSystem::readAt(int fd, char* buffer, std::size_t size, long long offset) {
    if (int rc = enter("read")) return rc;
    return inner_.readAt(fd, buffer, size, offset);
}

long long FaultyFileSystem::write(int fd, const char* data, std::size_t size) {
    // calls_ + 1 is the number enter is about to give this write, so the half lands just before
    // the throw: 5 bytes leave 2 in the file.
    if (tornCrash_ && calls_ + 1 == crashAt_ && size > 1) inner_.write(fd, data, size / 2);
    if (int rc = enter("write")) return rc;
    if (spaceLeft_ >= 0) {
        if (spaceLeft_ == 0) return -ENOSPC;
        // With 10 bytes left, a write of 16 stores 10 and returns 10; the next one gets ENOSPC.
        if (static_cast<long long>(size) > spaceLeft_) size = static_cast<std::size_t>(spaceLeft_);
    }
    long long n = inner_.write(fd, data, size);
    // Charges only what was really written, so a failed write uses up no space.
    if (n > 0 && spaceLeft_ >= 0) spaceLeft_ -= n;
    return n;
}

int FaultyFileSystem::fsync(int fd) {
    if (int rc = enter("fsync")) return rc;
    return inner_.fsync(fd);
}

int FaultyFileSystem::close(int fd) {
    // If this throws, the descriptor stays in open_ for the destructor to close.
    int rc = enter("close");
    // A failed close still releases the descriptor, as the real one does.
    open_.erase(fd);
    int closed = inner_.close(fd);
    return rc ? rc : closed;
}

int FaultyFileSystem::ftruncate(int fd, long long length) {
    if (int rc = enter("ftruncate")) return rc;
    return inner_.ftruncate(fd, length);
}

long long FaultyFileSystem::fileSize(int fd) {
    if (int rc = enter("fstat")) return rc;
    return inner_.fileSize(fd);
}

int FaultyFileSystem::rename(const std::string& from, const std::string& to) {
    if (int rc = enter("rename")) return rc;
    return inner_.rename(from, to);
}

int FaultyFileSystem::unlink(const std::string& path) {
    if (int rc = enter("unlink")) return rc;
    return inner_.unlink(path);
}

int FaultyFileSystem::access(const std::string& path, int mode) {
    if (int rc = enter("access")) return rc;
    return inner_.access(path, mode);
}

int FaultyFileSystem::statFd(int fd, FileInfo& info) {
    // Shares its name with fileSize, so failEvery("fstat") fails both.
    if (int rc = enter("fstat")) return rc;
    return inner_.statFd(fd, info);
}

int FaultyFileSystem::statPath(const std::string& path, FileInfo& info, bool followLinks) {
    if (int rc = enter(followLinks ? "stat" : "lstat")) return rc;
    return inner_.statPath(path, info, followLinks);
}

int FaultyFileSystem::readLink(const std::string& path, std::string& target) {
    if (int rc = enter("readlink")) return rc;
    return inner_.readLink(path, target);
}

int FaultyFileSystem::fchmod(int fd, unsigned mode) {
    if (int rc = enter("fchmod")) return rc;
    return inner_.fchmod(fd, mode);
}

int FaultyFileSystem::fchown(int fd, unsigned owner, unsigned group) {
    if (int rc = enter("fchown")) return rc;
    return inner_.fchown(fd, owner, group);
}

int FaultyFileSystem::lockExclusive(int fd) {
    if (int rc = enter("flock")) return rc;
    return inner_.lockExclusive(fd);
}

std::vector<std::string> FaultyFileSystem::listFolder(const std::string& folder) {
    // The return type has no room for an error code, so an injected failure looks like an empty
    // folder.
    if (enter("listFolder")) return {};
    return inner_.listFolder(folder);
}

}  // namespace logvane
