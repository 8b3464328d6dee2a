#pragma once
// One program per log: an exclusive flock on a lock file named after the log, held for the
// run. The lock ends with the process, so a kill never leaves the log locked; the file itself
// may stay behind and means nothing then.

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
    // Takes the lock for `logName`. `busy` tells a lock that another program holds from a
    // lock file that cannot be opened at all (the error then names it with the reason).
    LogLock(FileSystem& files, const std::string& logName);
    ~LogLock();
    LogLock(const LogLock&) = delete;
    LogLock& operator=(const LogLock&) = delete;

    bool held() const { return fd_ >= 0; }
    bool busy() const { return busy_; }
    const std::optional<IoError>& error() const { return error_; }

  private:
    FileSystem& files_;
    int fd_ = -1;
    bool busy_ = false;
    std::optional<IoError> error_;
};

// True when the two names are one file: the same device and inode when both exist, else the
// same place once links are followed.
bool namesSameFile(FileSystem& files, const std::string& a, const std::string& b);

}  // namespace logvane
