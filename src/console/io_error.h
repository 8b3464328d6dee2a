#pragma once
// A failed file or device operation, as the file layer and the printer report it.

#include <string>

namespace logvane {

// Which file, and the system's reason.
struct IoError {
    std::string file;
    std::string reason;
    // "FILE: reason", for the message rows.
    std::string message() const { return file + ": " + reason; }
};

}  // namespace logvane
