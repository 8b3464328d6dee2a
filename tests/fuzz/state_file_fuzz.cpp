// The state file reader on any bytes: items or an error naming the file, never a crash.
#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "fuzz_check.h"
#include "storage/state_file.h"

using namespace logvane;

namespace {

// One read-only regular file in memory; the reader needs no more than open, fstat, pread and close.
class OneFile : public FileSystem {
  public:
    // The name is owned but the bytes are only viewed, so the caller's buffer must outlive this
    // object. The fuzz target builds one per input and drops it before returning.
    OneFile(std::string name, std::string_view bytes) : name_(std::move(name)), bytes_(bytes) {}
    int open(const std::string& path, int flags, int) override {
        if (path != name_) return -ENOENT;
        // Masking with O_ACCMODE leaves only the access mode, so extra open flags do not matter.
        // Errors are returned as negative errno values, and 3 is the one descriptor ever handed
        // out; the other methods ignore it.
        return (flags & O_ACCMODE) == O_RDONLY ? 3 : -EROFS;
    }
    long long readAt(int, char* buffer, std::size_t size, long long offset) override {
        // An offset at or past the end reads as end of file. This test must come first, since the
        // unsigned subtraction below would wrap for a larger offset. With 10 bytes, offset 8 and
        // size 4, n is 2.
        if (offset >= static_cast<long long>(bytes_.size())) return 0;
        std::size_t n = std::min(size, bytes_.size() - static_cast<std::size_t>(offset));
        std::memcpy(buffer, bytes_.data() + offset, n);
        return static_cast<long long>(n);
    }
    // Calls that would change the file fail as on a read-only file system, while fsync, close and
    // the lock succeed because there is nothing for them to do.
    long long write(int, const char*, std::size_t) override { return -EROFS; }
    int fsync(int) override { return 0; }
    int close(int) override { return 0; }
    int ftruncate(int, long long) override { return -EROFS; }
    long long fileSize(int) override { return static_cast<long long>(bytes_.size()); }
    int rename(const std::string&, const std::string&) override { return -EROFS; }
    int unlink(const std::string&) override { return -EROFS; }
    int access(const std::string& path, int) override { return path == name_ ? 0 : -ENOENT; }
    int statFd(int, FileInfo& info) override {
        // Clears whatever the caller had in the structure, so that fields not set here hold their
        // defaults.
        info = FileInfo{};
        info.type = FileInfo::Type::kRegular;
        info.size = static_cast<long long>(bytes_.size());
        return 0;
    }
    int statPath(const std::string& path, FileInfo& info, bool) override {
        return path == name_ ? statFd(3, info) : -ENOENT;
    }
    // EINVAL is what readlink gives for a path that is not a symbolic link.
    int readLink(const std::string&, std::string&) override { return -EINVAL; }
    int fchmod(int, unsigned) override { return -EROFS; }
    int fchown(int, unsigned, unsigned) override { return -EROFS; }
    int lockExclusive(int) override { return 0; }
    std::vector<std::string> listFolder(const std::string&) override { return {name_}; }
    unsigned creationMask() override { return 022; }

  private:
    std::string name_;
    std::string_view bytes_;
};

}  // namespace

// Follows accepted input one step further than the reader: the items are applied to a fresh state,
// which is then formatted again.
extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    OneFile files("LOG.DAT", fuzz::asText(data, size));
    const StateFileRead read = readStateFile(files, "LOG.DAT");
    if (!read.items) {
        fuzz::require(!read.error.empty(), "a refused state file says why");
        // The message has to carry the name passed to the reader, so both must stay the same text.
        fuzz::require(read.error.find("LOG.DAT") != std::string::npos,
                      "a refused state file is named");
        return 0;
    }
    ContestState state;
    applyStateItems(*read.items, state);
    // What was accepted can be written again without tripping over its own values.
    fuzz::require(!formatStateLine(state).empty(), "an accepted state can be written");
    return 0;
}
