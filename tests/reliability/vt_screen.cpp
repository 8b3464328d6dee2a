#include "vt_screen.h"

#include <algorithm>

namespace logvane {
namespace {

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The DEC special graphics set, for a program that draws lines through the alternate set.
char32_t lineDrawing(char32_t c) {
    switch (c) {
        case 'j':
            return U'┘';
        case 'k':
            return U'┐';
        case 'l':
            return U'┌';
        case 'm':
            return U'└';
        case 'n':
            return U'┼';
        case 'q':
            return U'─';
        case 't':
            return U'├';
        case 'u':
            return U'┤';
        case 'v':
            return U'┴';
        case 'w':
            return U'┬';
        case 'x':
            return U'│';
        case 'a':
            return U'▒';
        case '0':
            return U'█';
        case '~':
            return U'·';
        default:
            return c;
    }
}

}  // namespace

VtScreen::VtScreen(int rows, int cols) : rows_(rows), cols_(cols) {
    cells_.assign(rows_, std::u32string(cols_, U' '));
    bottom_ = rows_ - 1;
}

void VtScreen::resize(int rows, int cols) {
    cells_.resize(rows, std::u32string(cols, U' '));
    for (auto& line : cells_) line.resize(cols, U' ');
    rows_ = rows;
    cols_ = cols;
    top_ = 0;
    bottom_ = rows_ - 1;
    clamp();
}

std::string VtScreen::row(int row) const {
    std::string out;
    if (row < 1 || row > rows_) return out;
    for (char32_t c : cells_[row - 1]) appendUtf8(out, c);
    return out;
}

std::string VtScreen::text() const {
    std::string out;
    for (int r = 1; r <= rows_; ++r) out += row(r) + "\n";
    return out;
}

void VtScreen::clamp() {
    row_ = std::clamp(row_, 0, rows_ - 1);
    col_ = std::clamp(col_, 0, cols_ - 1);
}

int VtScreen::param(std::size_t i, int fallback) const {
    return i < params_.size() && params_[i] > 0 ? params_[i] : fallback;
}

void VtScreen::feed(std::string_view bytes) {
    for (unsigned char b : bytes) {
        switch (state_) {
            case State::Ground:
                if (utf8Left_ > 0) {
                    if ((b & 0xC0) == 0x80) {
                        utf8_ = (utf8_ << 6) | (b & 0x3F);
                        if (--utf8Left_ == 0) print(utf8_);
                        continue;
                    }
                    utf8Left_ = 0;
                    print(U'\uFFFD');
                }
                if (b == 0x1B) {
                    state_ = State::Escape;
                } else if (b < 0x20 || b == 0x7F) {
                    control(b);
                } else if (b < 0x80) {
                    print(b);
                } else if ((b & 0xE0) == 0xC0) {
                    utf8_ = b & 0x1F;
                    utf8Left_ = 1;
                } else if ((b & 0xF0) == 0xE0) {
                    utf8_ = b & 0x0F;
                    utf8Left_ = 2;
                } else if ((b & 0xF8) == 0xF0) {
                    utf8_ = b & 0x07;
                    utf8Left_ = 3;
                } else {
                    print(U'\uFFFD');
                }
                break;
            case State::Escape:
                if (b == '[') {
                    state_ = State::Csi;
                    csiText_.clear();
                } else if (b == ']') {
                    state_ = State::Osc;
                } else if (b == '(' || b == ')' || b == '*' || b == '+') {
                    charsetTarget_ = static_cast<char>(b);
                    state_ = State::EscapeCharset;
                } else {
                    state_ = State::Ground;
                    escape(static_cast<char>(b));
                }
                break;
            case State::EscapeCharset:
                if (charsetTarget_ == '(') lineDrawing_ = b == '0';
                if (charsetTarget_ == ')') g1LineDrawing_ = b == '0';
                state_ = State::Ground;
                break;
            case State::Csi:
                if (b >= 0x40 && b <= 0x7E) {
                    state_ = State::Ground;
                    csi(static_cast<char>(b));
                } else {
                    csiText_ += static_cast<char>(b);
                }
                break;
            case State::Osc:
                if (b == 0x07) state_ = State::Ground;
                if (b == 0x1B) state_ = State::OscEscape;
                break;
            case State::OscEscape:
                state_ = b == '\\' ? State::Ground : State::Osc;
                break;
        }
    }
}

void VtScreen::print(char32_t c) {
    if ((shifted_ ? g1LineDrawing_ : lineDrawing_) && c < 0x80) c = lineDrawing(c);
    if (wrapPending_) {
        wrapPending_ = false;
        col_ = 0;
        lineFeed();
    }
    std::u32string& line = cells_[row_];
    if (insert_) {
        line.insert(line.begin() + col_, c);
        line.resize(cols_);
    } else {
        line[col_] = c;
    }
    last_ = c;
    if (col_ == cols_ - 1)
        wrapPending_ = true;
    else
        ++col_;
}

void VtScreen::control(unsigned char c) {
    switch (c) {
        case '\r':
            col_ = 0;
            wrapPending_ = false;
            break;
        case '\n':
        case 0x0B:
        case 0x0C:
            lineFeed();
            wrapPending_ = false;
            break;
        case '\b':
            if (col_ > 0) --col_;
            wrapPending_ = false;
            break;
        case '\t':
            col_ = std::min(cols_ - 1, (col_ / 8 + 1) * 8);
            break;
        case 0x0E:
            shifted_ = true;
            break;
        case 0x0F:
            shifted_ = false;
            break;
        default:
            break;
    }
}

void VtScreen::lineFeed() {
    if (row_ == bottom_)
        scrollUp(top_, bottom_, 1);
    else if (row_ < rows_ - 1)
        ++row_;
}

void VtScreen::scrollUp(int top, int bottom, int n) {
    for (int i = 0; i < n; ++i) {
        cells_.erase(cells_.begin() + top);
        cells_.insert(cells_.begin() + bottom, std::u32string(cols_, U' '));
    }
}

void VtScreen::scrollDown(int top, int bottom, int n) {
    for (int i = 0; i < n; ++i) {
        cells_.erase(cells_.begin() + bottom);
        cells_.insert(cells_.begin() + top, std::u32string(cols_, U' '));
    }
}

void VtScreen::escape(char final) {
    switch (final) {
        case '7':
            savedRow_ = row_;
            savedCol_ = col_;
            break;
        case '8':
            row_ = savedRow_;
            col_ = savedCol_;
            wrapPending_ = false;
            break;
        case 'D':
            lineFeed();
            break;
        case 'E':
            col_ = 0;
            lineFeed();
            break;
        case 'M':
            if (row_ == top_)
                scrollDown(top_, bottom_, 1);
            else if (row_ > 0)
                --row_;
            break;
        case 'c':
            *this = VtScreen(rows_, cols_);
            break;
        default:
            break;  // keypad modes and the like change nothing on screen
    }
}

void VtScreen::csi(char final) {
    const bool privateMode = !csiText_.empty() && (csiText_[0] == '?' || csiText_[0] == '>');
    params_.clear();
    int value = -1;
    for (char ch : csiText_) {
        if (ch >= '0' && ch <= '9') {
            value = (value < 0 ? 0 : value * 10) + (ch - '0');
        } else if (ch == ';') {
            params_.push_back(value);
            value = -1;
        }
    }
    params_.push_back(value);
    if (final != 'm') wrapPending_ = false;
    std::u32string& line = cells_[row_];
    switch (final) {
        case 'A':
            row_ -= param(0, 1);
            break;
        case 'B':
            row_ += param(0, 1);
            break;
        case 'C':
            col_ += param(0, 1);
            break;
        case 'D':
            col_ -= param(0, 1);
            break;
        case 'G':
        case '`':
            col_ = param(0, 1) - 1;
            break;
        case 'd':
            row_ = param(0, 1) - 1;
            break;
        case 'H':
        case 'f':
            row_ = param(0, 1) - 1;
            col_ = param(1, 1) - 1;
            break;
        case 'J': {
            const int mode = std::max(0, params_[0]);
            if (mode == 0 || mode == 1) {
                const int from = mode == 0 ? row_ + 1 : 0, to = mode == 0 ? rows_ : row_;
                for (int r = from; r < to; ++r) cells_[r].assign(cols_, U' ');
                if (mode == 0)
                    std::fill(line.begin() + col_, line.end(), U' ');
                else
                    std::fill(line.begin(), line.begin() + col_ + 1, U' ');
            } else {
                for (auto& l : cells_) l.assign(cols_, U' ');
            }
            break;
        }
        case 'K': {
            const int mode = std::max(0, params_[0]);
            if (mode == 0) std::fill(line.begin() + col_, line.end(), U' ');
            if (mode == 1) std::fill(line.begin(), line.begin() + col_ + 1, U' ');
            if (mode == 2) line.assign(cols_, U' ');
            break;
        }
        case 'X': {
            const int n = std::min(param(0, 1), cols_ - col_);
            std::fill(line.begin() + col_, line.begin() + col_ + n, U' ');
            break;
        }
        case '@': {
            const int n = std::min(param(0, 1), cols_ - col_);
            line.insert(col_, std::u32string(n, U' '));
            line.resize(cols_);
            break;
        }
        case 'P': {
            const int n = std::min(param(0, 1), cols_ - col_);
            line.erase(col_, n);
            line.resize(cols_, U' ');
            break;
        }
        case 'L':
            if (row_ >= top_ && row_ <= bottom_) scrollDown(row_, bottom_, param(0, 1));
            break;
        case 'M':
            if (row_ >= top_ && row_ <= bottom_) scrollUp(row_, bottom_, param(0, 1));
            break;
        case 'S':
            scrollUp(top_, bottom_, param(0, 1));
            break;
        case 'T':
            if (!privateMode) scrollDown(top_, bottom_, param(0, 1));
            break;
        case 'b':
            for (int i = param(0, 1); i > 0; --i) print(last_);
            break;
        case 'r':
            top_ = param(0, 1) - 1;
            bottom_ = param(1, rows_) - 1;
            if (top_ >= bottom_ || bottom_ >= rows_) {
                top_ = 0;
                bottom_ = rows_ - 1;
            }
            row_ = 0;
            col_ = 0;
            break;
        case 'h':
        case 'l': {
            const bool on = final == 'h';
            if (!privateMode && params_[0] == 4) insert_ = on;
            if (privateMode)
                for (int p : params_)
                    if (p == 1049 || p == 47 || p == 1047) alternate_ = on;
            break;
        }
        case 's':
            savedRow_ = row_;
            savedCol_ = col_;
            break;
        case 'u':
            row_ = savedRow_;
            col_ = savedCol_;
            break;
        default:
            break;  // colours, modes and reports change no cell
    }
    clamp();
}

}  // namespace logvane
