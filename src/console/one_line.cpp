#include "console/one_line.h"

#include <cstdio>

namespace logvane {
namespace {

// The length of the UTF-8 sequence of two or more bytes that starts at `at`, or 0 when the
// bytes there are none.
std::size_t utf8Length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                                                              : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
    return length;
}

// What starts at `at`: a control character (C0, DEL, U+0080 to U+009F in UTF-8, or a lone
// byte 0x80 to 0x9F, which a terminal that is not in UTF-8 takes as C1), or a character.
struct Piece {
    std::size_t length;
    bool control;
};

Piece pieceAt(std::string_view text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 32 || c == 127) return {1, true};
    if (c < 128) return {1, false};
    const std::size_t length = utf8Length(text, at);
    if (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0)
        return {2, true};  // U+009B is CSI to a terminal in UTF-8
    if (length > 0) return {length, false};
    return {1, c < 0xA0};
}

}  // namespace

std::string escapeControls(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const Piece piece = pieceAt(text, at);
        if (!piece.control) {
            out.append(text.substr(at, piece.length));
        } else {
            char escaped[8];
            const auto last = static_cast<unsigned char>(text[at + piece.length - 1]);
            std::snprintf(escaped, sizeof escaped, piece.length == 2 ? "\\u00%02X" : "\\x%02X",
                          last);
            out += escaped;
        }
        at += piece.length;
    }
    return out;
}

bool hasControlCharacter(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Piece piece = pieceAt(text, at);
        if (piece.control) return true;
        at += piece.length;
    }
    return false;
}

std::string shortExcerpt(std::string_view text, std::size_t limit) {
    std::size_t at = 0;
    std::size_t written = 0;
    while (at < text.size()) {
        const Piece piece = pieceAt(text, at);
        // Written out, a control takes \xNN or \u00NN.
        const std::size_t width = !piece.control ? piece.length : piece.length == 2 ? 6 : 4;
        if (written + width > limit) break;
        written += width;
        at += piece.length;
    }
    std::string out = escapeControls(text.substr(0, at));
    if (at < text.size()) out += "...";
    return out;
}

}  // namespace logvane
