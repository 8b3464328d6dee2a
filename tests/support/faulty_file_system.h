#pragma once
// A file system for tests that passes every call to a real one but can make a chosen call
// fail, imitate a full disk, or stop the program dead at a chosen call as a crash would.

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "storage/file_system.h"

namespace logvane {

// Thrown by FaultyFileSystem at the call chosen with crashAtCall, before that call happens.
struct SimulatedCrash : std::runtime_error {
    SimulatedCrash() : std::runtime_error("simulated crash") {}
};

class FaultyFileSystem : public FileSystem {
  public:
    explicit FaultyFileSystem(FileSystem& inner = realFileSystem()) : inner_(inner) {}
    // Closes what a simulated crash left open.
    ~FaultyFileSystem() override;

    // The `n`th call from now (1 = the next one) fails with `error` and does nothing.
    void failCall(int n, int error);
    // Every call named `name` ("open", "write", "fsync", ...) fails with `error`.
    void failEvery(const std::string& name, int error);
    // Writes take `bytes` more bytes in all, then fail with ENOSPC (a short write first).
    void diskFullAfter(long long bytes) { spaceLeft_ = bytes; }
    // The `n`th call from now throws SimulatedCrash instead of happening. With `torn`, a write
    // stopped so puts the first half of its bytes in the file first.
    void crashAtCall(int n, bool torn = false) {
        crashAt_ = calls_ + n;
        tornCrash_ = torn;
    }
    // Back to passing every call through.
    void heal();

    // Calls made so far, and their names in sequence.
    int calls() const { return calls_; }
    const std::vector<std::string>& callNames() const { return names_; }

    int open(const std::string& path, int flags, int mode) override;
    long long readAt(int fd, char* buffer, std::size_t size, long long offset) override;
    long long write(int fd, const char* data, std::size_t size) override;
    int fsync(int fd) override;
    int close(int fd) override;
    int ftruncate(int fd, long long length) override;
    long long fileSize(int fd) override;
    int rename(const std::string& from, const std::string& to) override;
    int unlink(const std::string& path) override;
    int access(const std::string& path, int mode) override;
    int statFd(int fd, FileInfo& info) override;
    int statPath(const std::string& path, FileInfo& info, bool followLinks) override;
    int readLink(const std::string& path, std::string& target) override;
    int fchmod(int fd, unsigned mode) override;
    int fchown(int fd, unsigned owner, unsigned group) override;
    int lockExclusive(int fd) override;
    std::vector<std::string> listFolder(const std::string& folder) override;
    unsigned creationMask() override { return inner_.creationMask(); }

  private:
    // Counts the call; 0 to let it through, -errno to fail it; throws for a crash.
    int enter(const char* name);

    FileSystem& inner_;
    int calls_ = 0;
    int failAt_ = 0;
    int failError_ = 0;
    int crashAt_ = 0;
    bool tornCrash_ = false;
    std::string failName_;
    int failNameError_ = 0;
    long long spaceLeft_ = -1;  // negative: no limit
    std::vector<std::string> names_;
    std::set<int> open_;
};

}  // namespace logvane
