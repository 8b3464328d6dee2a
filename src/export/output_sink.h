#pragma once
// An exporter's text gathered in pieces and passed on as each fills, so that no exporter holds
// the whole text of a long log.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace logvane {

class OutputSink {
  public:
    // Takes each piece; false when it could not be written (what follows is then dropped).
    using Drain = std::function<bool(std::string_view)>;
    explicit OutputSink(Drain drain) : drain_(std::move(drain)) { buffer_.reserve(kPiece + 512); }

    // Where the exporter appends its text.
    std::string& text() { return buffer_; }
    // Passes the text on once it is a piece long; called between lines.
    void spill() {
        if (buffer_.size() >= kPiece) pass();
    }
    // Passes the rest on; false when some piece could not be written.
    bool finish() {
        pass();
        return ok_;
    }

  private:
    static constexpr std::size_t kPiece = 64 * 1024;
    void pass() {
        if (ok_ && !buffer_.empty()) ok_ = drain_(buffer_);
        buffer_.clear();
    }

    Drain drain_;
    std::string buffer_;
    bool ok_ = true;
};

// Runs `write` into a sink that gathers the whole text, for a caller that wants it as one.
template <typename Write>
std::string wholeText(Write write) {
    std::string whole;
    OutputSink sink([&whole](std::string_view piece) {
        whole += piece;
        return true;
    });
    write(sink);
    sink.finish();
    return whole;
}

}  // namespace logvane
