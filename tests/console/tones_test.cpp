#include "console/tones.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace logvane {
namespace {

// A note of the given fraction of a whole note (2 s): sounding 7/8 of it, silent 1/8.
Note note(double hz, int fraction) {
    double ms = 2000.0 / fraction;
    return Note{hz, ms * 7 / 8, ms / 8};
}

struct ToneCase {
    const char* name;
    std::string tones;
    std::vector<Note> expected;
};

void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.name; }

class ParseTones : public ::testing::TestWithParam<ToneCase> {};

TEST_P(ParseTones, GivesTheNotes) {
    EXPECT_EQ(parseTones(GetParam().tones), GetParam().expected) << GetParam().tones;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTones,
    ::testing::Values(
        // The strings the program plays.
        ToneCase{"refused_backspace", "L64FD", {note(1397, 64), note(1175, 64)}},
        ToneCase{"band_error", "L16g", {note(1568, 16)}},
        ToneCase{"section_error",
                 "L64FBFB",
                 {note(1397, 64), note(1976, 64), note(1397, 64), note(1976, 64)}},
        // Every letter, either case, at its frequency.
        ToneCase{"every_letter",
                 "L16CDEFGAB",
                 {note(1047, 16), note(1175, 16), note(1319, 16), note(1397, 16), note(1568, 16),
                  note(1760, 16), note(1976, 16)}},
        ToneCase{"lower_case",
                 "l16cdefgab",
                 {note(1047, 16), note(1175, 16), note(1319, 16), note(1397, 16), note(1568, 16),
                  note(1760, 16), note(1976, 16)}},
        // A length holds until the next one; before any, notes are quarters.
        ToneCase{"length_holds", "AL16AL64A", {note(1760, 4), note(1760, 16), note(1760, 64)}},
        // Odd input: lengths without digits, 0 or too long keep the previous length; anything
        // else is skipped.
        ToneCase{"odd_lengths_keep_previous",
                 "L16AL0ALAL65A",
                 {note(1760, 16), note(1760, 16), note(1760, 16), note(1760, 16)}},
        ToneCase{"other_characters_skipped", "L16 A-#9H\x01Z?", {note(1760, 16)}},
        ToneCase{"huge_length", "L99999999999999999999A", {note(1760, 4)}},
        ToneCase{"empty", "", {}}, ToneCase{"length_without_note", "L64", {}}),
    [](const ::testing::TestParamInfo<ToneCase>& p) { return p.param.name; });

TEST(ParseTones, EachNoteSoundsSevenEighthsOfItsLength) {
    for (const Note& n : parseTones("L64GL16G")) {
        EXPECT_DOUBLE_EQ(n.soundMs, 7 * n.silentMs);
        EXPECT_GT(n.silentMs, 0);
    }
    ASSERT_EQ(parseTones("L64G").size(), 1u);
    EXPECT_DOUBLE_EQ(parseTones("L64G")[0].soundMs + parseTones("L64G")[0].silentMs, 31.25);
}

}  // namespace
}  // namespace logvane
