#pragma once
// The printer log's destination: a line printer device or a plain file.

#include <string>

#include "console/platform.h"

namespace logvane {

class LinePrinter : public Printer {
  public:
    // `path` is the device or file chosen on the command line; empty to use the default path.
    explicit LinePrinter(std::string path = {});

    // Appends the line and CR LF, opening and closing the path each time (created when
    // missing). A failure returns the path and the system's reason; nothing is kept back.
    std::optional<IoError> printLine(std::string_view line) override;
    // Used only when no path was chosen on the command line.
    void setDefaultPath(const std::string& path) override { defaultPath_ = path; }
    std::optional<std::string> chosenPath() const override {
        return chosen_.empty() ? std::nullopt : std::optional<std::string>(chosen_);
    }
    // Where the next line goes.
    const std::string& path() const { return chosen_.empty() ? defaultPath_ : chosen_; }

  private:
    std::string chosen_;
    std::string defaultPath_;
};

}  // namespace logvane
