#include "console/backends/cp437.h"

#include <gtest/gtest.h>

namespace logvane {
namespace {

// Without Unicode every byte still shows as something alike: lines as the terminal's own line
// glyphs (double ones single), ASCII as itself, and a byte with no likeness as "?".
TEST(NarrowGlyphs, EveryByteHasALikeness) {
    const struct {
        std::uint8_t byte;
        bool alternate;
        char ch;
    } cases[] = {
        {'A', false, 'A'}, {' ', false, ' '}, {179, true, 'x'}, {186, true, 'x'},
        {196, true, 'q'},  {205, true, 'q'},  {218, true, 'l'}, {201, true, 'l'},
        {191, true, 'k'},  {192, true, 'm'},  {217, true, 'j'}, {197, true, 'n'},
        {206, true, 'n'},  {195, true, 't'},  {180, true, 'u'}, {193, true, 'v'},
        {194, true, 'w'},  {219, true, '0'},  {176, true, 'h'}, {175, false, '>'},
        {174, false, '<'}, {24, true, '-'},   {25, true, '.'},  {0, false, ' '},
        {255, false, ' '}, {130, false, '?'}, {1, false, '?'},  {127, false, '?'},
    };
    for (const auto& c : cases) {
        const NarrowGlyph glyph = narrowGlyph(c.byte);
        EXPECT_EQ(glyph.alternate, c.alternate) << int(c.byte);
        EXPECT_EQ(glyph.ch, c.ch) << int(c.byte);
    }
}

}  // namespace
}  // namespace logvane
