#pragma once
// One program per log: an exclusive flock on a lock file named after the log, held for the
// run. The lock ends with the process, so a kill never leaves the log locked; the file itself
// may stay behind and means nothing then. A lock file that cannot be locked (a folder, a link,
// a file that cannot be opened) is no lock: the caller refuses the log.

#include <optional>
#include <string>

#include "console/io_error.h"
#include "storage/file_system.h"

namespace logvane {

// The lock file beside the file `logName` names (links followed, so that two names of one
// log share one lock).
std::string lockPathFor(FileSystem& files, const std::string& logName);

class LogLock {
  public:
    // Takes the lock for `logName`: a regular file or a FIFO of the lock's name is locked, a
    // missing one is made. When the lock is not held, `busy` tells a lock that another program
    // holds from one that cannot be taken at all, and the error names the lock file with the
    // reason ("it is a folder", the system's reason).
    LogLock(FileSystem& files, const std::string& logName);
    // Releases the lock. A lock file that this run made is removed with it while the log does
    // not exist, so a run that ends before its first contact leaves nothing behind.
    ~LogLock();
    LogLock(const LogLock&) = delete;
    LogLock& operator=(const LogLock&) = delete;

    bool held() const { return fd_ >= 0; }
    bool busy() const { return busy_; }
    const std::optional<IoError>& error() const { return error_; }

  private:
    // One try at opening and locking the file; false to try again (the name changed meanwhile).
    bool tryToTake();

    FileSystem& files_;
    std::string path_, logPath_;
    int fd_ = -1;
    bool created_ = false;
    bool busy_ = false;
    std::optional<IoError> error_;
};

// True when the two names are one file: the same device and inode when both exist, else the
// same place once links are followed.
bool namesSameFile(FileSystem& files, const std::string& a, const std::string& b);

}  // namespace logvane
