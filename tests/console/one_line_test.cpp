#include "console/one_line.h"

#include <gtest/gtest.h>

namespace logvane {
namespace {

TEST(OneLine, ControlsAreWrittenOutAndEveryOtherCharacterIsKept) {
    struct Case {
        std::string text, escaped;
    } cases[] = {
        {"K9OP \xc3\xa9t\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x93\xbb",
         "K9OP \xc3\xa9t\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x93\xbb"},
        {"a\nb\x1b[2J\x7f", "a\\x0Ab\\x1B[2J\\x7F"},
        // U+0085 (NEL) and U+009B (CSI) in UTF-8; U+00A0 is a character.
        {"a\xc2\x85z\xc2\x9b"
         "31m\xc2\xa0",
         "a\\u0085z\\u009B31m\xc2\xa0"},
        // Bytes that are no UTF-8: 0x80 to 0x9F are C1 to an 8-bit terminal, Latin-1 letters
        // are kept.
        {"\x9b"
         "31m caf\xe9 \xc2",
         "\\x9B31m caf\xe9 \xc2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapeControls(c.text), c.escaped) << c.text;
        EXPECT_EQ(hasControlCharacter(c.text), c.text != c.escaped) << c.text;
    }
}

TEST(OneLine, AnExcerptIsCutAtACharacterAndMarked) {
    EXPECT_EQ(shortExcerpt("short", 10), "short");
    EXPECT_EQ(shortExcerpt("0123456789abc", 10), "0123456789...");
    // Never inside a character: "é" is two bytes.
    EXPECT_EQ(shortExcerpt("123456789\xc3\xa9", 10), "123456789...");
    // The limit is of what is written: a control takes four or six bytes.
    EXPECT_EQ(shortExcerpt("1234\xc2\x9b"
                           "xyz",
                           10),
              "1234\\u009B...");
    EXPECT_EQ(shortExcerpt("12345678\xc2\x9b"
                           "xyz",
                           10),
              "12345678...");
    EXPECT_EQ(shortExcerpt(std::string(100, '\n'), 12), "\\x0A\\x0A\\x0A...");
}

}  // namespace
}  // namespace logvane
