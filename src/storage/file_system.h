#pragma once
// Every file operation of the storage layer goes through this interface, so that tests can
// make any single system call fail and see what is left on disk.

#include <optional>
#include <string>

#include "console/platform.h"

namespace logvane {

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Whole file as bytes; nullopt when it cannot be opened for reading.
    virtual std::optional<std::string> readFile(const std::string& path) = 0;
    // True when the file can be opened for reading.
    virtual bool canRead(const std::string& path) = 0;
};

// The real file system (POSIX calls).
FileSystem& realFileSystem();

}  // namespace logvane
