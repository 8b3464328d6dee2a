#pragma once
// Getting the config file's bytes: only a regular file of a sane size is read, and nothing on
// the way can block (a FIFO or a device is refused before it is opened).

#include <cstdint>
#include <optional>
#include <string>

namespace logvane::config {

// The largest config file read; a bigger one is refused before any of it is read.
constexpr std::int64_t kConfigSizeLimit = 1024 * 1024;

// True when something is at `path`, usable or not (a link that leads nowhere, a file that
// cannot be read): such a file is then refused with its reason, never passed over.
bool configFileExists(const std::string& path);

// Reads the file at `path` into `text`; or says why it cannot be used ("is a FIFO, not a
// regular file", "cannot read it: Permission denied"), without the file's name.
std::optional<std::string> readConfigBytes(const std::string& path, std::string& text);

}  // namespace logvane::config
