#pragma once
// The screen a real terminal would show, through libvterm: tests of the real program feed it
// what the program wrote and read its rows as text, its bells and its flashes.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace logvane {

class VtScreen {
  public:
    VtScreen(int rows, int cols);
    // A copy is a snapshot of the screen as it stands: it can be read, and feeding it does
    // nothing.
    VtScreen(const VtScreen& other);
    VtScreen& operator=(const VtScreen& other);
    ~VtScreen();

    // Feeds bytes the program wrote; sequences split across calls are kept until complete.
    void feed(std::string_view bytes);
    // A new size (after the pty was resized): kept cells stay, new ones are blank.
    void resize(int rows, int cols);

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // Row 1..rows as UTF-8, trailing blanks kept (always cols characters).
    std::string row(int row) const;
    // Every row joined by newlines.
    std::string text() const;
    // True when the program switched to the alternate screen and has not left it.
    bool alternateScreen() const { return alternate_; }
    // Audible bells (BEL) and visible bells (the whole screen reversed, then back) so far.
    int bells() const { return bells_; }
    int flashes() const { return flashes_; }

  private:
    struct Emulator;
    static int onTermProp(int prop, bool value, void* user);
    // Rows [first, end) changed since they were last read.
    void markStale(int first, int end);
    void snapshot() const;

    std::unique_ptr<Emulator> emulator_;  // none in a copy
    int rows_, cols_;
    bool alternate_ = false;
    bool reversed_ = false;
    int bells_ = 0, flashes_ = 0;
    mutable bool stale_ = true;
    mutable std::vector<bool> rowStale_;
    mutable std::vector<std::u32string> cells_;
};

}  // namespace logvane
