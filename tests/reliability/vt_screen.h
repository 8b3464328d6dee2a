#pragma once
// A small terminal emulator: enough of xterm's control sequences to follow what ncurses sends,
// so that tests of the real program read its screen as rows of text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace logvane {

class VtScreen {
  public:
    VtScreen(int rows, int cols);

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

  private:
    void print(char32_t c);
    void control(unsigned char c);
    void escape(char final);
    void csi(char final);
    void lineFeed();
    void scrollUp(int top, int bottom, int n);
    void scrollDown(int top, int bottom, int n);
    void clamp();
    int param(std::size_t i, int fallback) const;

    int rows_, cols_;
    std::vector<std::u32string> cells_;
    int row_ = 0, col_ = 0, savedRow_ = 0, savedCol_ = 0;
    int top_ = 0, bottom_ = 0;
    bool wrapPending_ = false, insert_ = false, lineDrawing_ = false, g1LineDrawing_ = false,
         shifted_ = false, alternate_ = false;
    char32_t last_ = U' ';

    enum class State { Ground, Escape, EscapeCharset, Csi, Osc, OscEscape } state_ = State::Ground;
    char charsetTarget_ = '(';
    std::string csiText_;
    std::vector<int> params_;
    char32_t utf8_ = 0;
    int utf8Left_ = 0;
};

}  // namespace logvane
