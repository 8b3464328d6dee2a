/*
 * Turns a stream of terminal output into readable rows by handing the bytes to libvterm and
 * keeping a lazily refreshed copy of its cells. Feeding only moves the emulator on; its callbacks
 * mark changed rows stale and record bells, flashes and the alternate screen. Reading a row first
 * refreshes the stale ones. A copied screen has no emulator, so its cells are brought up to date
 * while copying and stay fixed afterwards.
 */
#include "vt_screen.h"

#include <vterm.h>

#include <algorithm>
#include <stdexcept>

namespace logvane {
namespace {

// Picks the shortest UTF-8 form by range: U+00E9 is below 0x800, so it becomes the two bytes C3
// A9.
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

}  // namespace

// The screen belongs to the terminal, so freeing vt releases both.
struct VtScreen::Emulator {
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    VTermScreenCallbacks callbacks{};
    ~Emulator() {
        if (vt) vterm_free(vt);
    }
};

VtScreen::VtScreen(int rows, int cols)
    : emulator_(std::make_unique<Emulator>()), rows_(rows), cols_(cols) {
    Emulator& e = *emulator_;
    e.vt = vterm_new(rows, cols);
    if (!e.vt) throw std::runtime_error("libvterm could not make a terminal");
    vterm_set_utf8(e.vt, 1);
    e.screen = vterm_obtain_screen(e.vt);
    e.callbacks.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
        return onTermProp(prop, value->boolean != 0, user);
    };
    e.callbacks.damage = [](VTermRect rect, void* user) {
        static_cast<VtScreen*>(user)->markStale(rect.start_row, rect.end_row);
        return 1;
    };
    e.callbacks.moverect = [](VTermRect dest, VTermRect, void* user) {
        static_cast<VtScreen*>(user)->markStale(dest.start_row, dest.end_row);
        return 1;
    };
    e.callbacks.bell = [](void* user) {
        ++static_cast<VtScreen*>(user)->bells_;
        return 1;
    };
    // libvterm keeps both pointers instead of copying the table, so the callbacks live in the
    // heap-held Emulator and this object must stay at its address while the emulator exists.
    vterm_screen_set_callbacks(e.screen, &e.callbacks, this);
    vterm_screen_enable_altscreen(e.screen, 1);
    vterm_screen_reset(e.screen, 1);
    markStale(0, rows);
}

void VtScreen::markStale(int first, int end) {
    rowStale_.resize(static_cast<std::size_t>(rows_), true);
    // The range is clipped to the current size, so a rectangle reaching past the screen cannot
    // index outside rowStale_.
    for (int r = std::max(first, 0); r < std::min(end, rows_); ++r) rowStale_[r] = true;
    stale_ = true;
}

VtScreen::VtScreen(const VtScreen& other)
    : rows_(other.rows_),
      cols_(other.cols_),
      alternate_(other.alternate_),
      reversed_(other.reversed_),
      bells_(other.bells_),
      flashes_(other.flashes_) {
    // Must run before the cells are taken: the copy has no emulator from which to read stale rows
    // later.
    other.snapshot();
    cells_ = other.cells_;
}

VtScreen& VtScreen::operator=(const VtScreen& other) {
    if (this != &other) {
        // Everything that can throw happens while building this copy, so a failure leaves the
        // target as it was.
        VtScreen copy(other);
        emulator_.reset();
        rows_ = copy.rows_;
        cols_ = copy.cols_;
        alternate_ = copy.alternate_;
        reversed_ = copy.reversed_;
        bells_ = copy.bells_;
        flashes_ = copy.flashes_;
        cells_ = std::move(copy.cells_);
        rowStale_.clear();
        stale_ = false;
    }
    return *this;
}

VtScreen::~VtScreen() = default;

int VtScreen::onTermProp(int prop, bool value, void* user) {
    auto& self = *static_cast<VtScreen*>(user);
    if (prop == VTERM_PROP_ALTSCREEN) self.alternate_ = value;
    if (prop == VTERM_PROP_REVERSE) {
        // A visible bell reverses the whole screen for a moment and puts it back.
        if (self.reversed_ && !value) ++self.flashes_;
        // Stored after the comparison above, so on then off counts one flash and a repeated off
        // counts none.
        self.reversed_ = value;
    }
    return 1;
}

void VtScreen::feed(std::string_view bytes) {
    if (!emulator_ || bytes.empty()) return;
    vterm_input_write(emulator_->vt, bytes.data(), bytes.size());
}

void VtScreen::resize(int rows, int cols) {
    if (!emulator_) return;
    rows_ = rows;
    cols_ = cols;
    rowStale_.assign(static_cast<std::size_t>(rows), true);
    cells_.clear();
    // rows_ already holds the new size here, because libvterm may report damage during this call
    // and markStale clips against rows_.
    vterm_set_size(emulator_->vt, rows, cols);
    markStale(0, rows);
}

void VtScreen::snapshot() const {
    if (!stale_ || !emulator_) return;
    const auto width = static_cast<std::size_t>(cols_);
    cells_.resize(static_cast<std::size_t>(rows_), std::u32string(width, U' '));
    for (int r = 0; r < rows_; ++r) {
        if (!rowStale_[r]) continue;
        std::u32string& line = cells_[r];
        line.assign(width, U' ');
        for (int c = 0; c < cols_; ++c) {
            VTermScreenCell cell{};
            // An empty cell has a zero first code point and keeps its blank. Combining marks after
            // the first code point are left out.
            if (vterm_screen_get_cell(emulator_->screen, VTermPos{r, c}, &cell) && cell.chars[0])
                line[c] = static_cast<char32_t>(cell.chars[0]);
        }
        rowStale_[r] = false;
    }
    stale_ = false;
}

std::string VtScreen::row(int row) const {
    std::string out;
    if (row < 1 || row > rows_) return out;
    snapshot();
    for (char32_t c : cells_[row - 1]) appendUtf8(out, c);
    return out;
}

std::string VtScreen::text() const {
    std::string out;
    // The last row ends in a newline too: a blank screen of 2 rows by 3 columns gives 8
    // characters.
    for (int r = 1; r <= rows_; ++r) out += row(r) + "\n";
    return out;
}

}  // namespace logvane
