// The state line, its number forms, and every kind of damaged state file with its message.
#include "storage/state_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "support/faulty_file_system.h"
#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::TempDir;

// The score agrees with the counts: 18 multipliers x 23 valid contacts x 2 = 828.
ContestState exampleState() {
    ContestState state;
    state.nextSerial = 25;
    state.multiplierCount = 18;
    state.validQsoCount = 23;
    state.score = 828;
    state.ownCall = "N0CALL";
    state.ownPrecedence = "A";
    state.ownCheck = "72";
    state.ownSection = "CT";
    return state;
}

// Fixes the item order, the quotes around the four text items, the bare numbers and the CR LF end.
TEST(StateFile, ExampleLineByteForByte) {
    TempDir dir;
    ASSERT_FALSE(writeStateFile(realFileSystem(), "TEST.DAT", exampleState()));
    EXPECT_EQ(dir.read("TEST.DAT"), "25,18,23,828,\"N0CALL\",\"A\",\"72\",\"CT\"\r\n");
}

TEST(StateFile, ReadsBackWhatItWrote) {
    TempDir dir;
    ContestState empty;  // a new log quit before any contact, set-up answers left empty
    empty.ownCall = "W1AW";
    for (const ContestState& written : {exampleState(), empty}) {
        ASSERT_FALSE(writeStateFile(realFileSystem(), "TEST.DAT", written));
        StateFileRead read = readStateFile(realFileSystem(), "TEST.DAT");
        ASSERT_TRUE(read.items) << read.error;
        ContestState state;
        // Neither written state has serial 99 (they hold 25 and 1), so a copy of item 1 into the
        // state would show below.
        state.nextSerial = 99;
        applyStateItems(*read.items, state);
        EXPECT_EQ(read.items->nextSerial, static_cast<double>(written.nextSerial));
        EXPECT_EQ(read.items->score, written.score);
        EXPECT_EQ(state.nextSerial, 99);  // item 1 never decides the next serial number
        EXPECT_EQ(state.multiplierCount, written.multiplierCount);
        EXPECT_EQ(state.validQsoCount, written.validQsoCount);
        EXPECT_EQ(state.ownCall, written.ownCall);
        EXPECT_EQ(state.ownPrecedence, written.ownPrecedence);
        EXPECT_EQ(state.ownCheck, written.ownCheck);
        EXPECT_EQ(state.ownSection, written.ownSection);
    }
    // The shorter second line was written over the longer first one. Comparing the whole file
    // shows that no tail of the old line stays behind it.
    EXPECT_EQ(dir.read("TEST.DAT"), "1,0,0,0,\"W1AW\",\"\",\"\",\"\"\r\n");
}

TEST(StateFile, AcceptsLooserFormsOfTheLine) {
    TempDir dir;
    // One line gathers the tolerated forms: blanks around items, D or E exponents (2.5D+01 is 25,
    // 8.28E2 is 828), text without quotes, an empty item, LF alone as the line end, and further
    // text after the first line.
    dir.write("TEST.DAT", "  2.5D+01 , 18 ,23,8.28E2, \"N0 CALL\" ,A,,CT\nIGNORED");
    StateFileRead read = readStateFile(realFileSystem(), "TEST.DAT");
    ASSERT_TRUE(read.items) << read.error;
    EXPECT_EQ(read.items->nextSerial, 25);
    EXPECT_EQ(read.items->score, 828);
    ContestState state;
    applyStateItems(*read.items, state);
    // Applying the items also builds the exchange from precedence, call, check and section with a
    // blank between them. The empty check still keeps its place, which gives two blanks before CT.
    EXPECT_EQ(state.ownExchange, "A N0 CALL  CT");
}

// Single form keeps up to 7 significant digits and marks its exponent with E; double form keeps up
// to 16 and uses D. Thus 12345678 has one digit too many for single and becomes 1.234568E+07,
// while double writes it in full. Fractions drop the zero before the point, and small values stay
// in plain decimals only while the digits fit: 1.25e-8 needs ten decimals, which double has room
// for and single does not.
TEST(StateFile, NumberForms) {
    struct Case {
        double value;
        const char* single;
        const char* doubled;
    };
    const std::vector<Case> cases = {
        {0, "0", "0"},
        {25, "25", "25"},
        {-3, "-3", "-3"},
        {.5, ".5", ".5"},
        {-.25, "-.25", "-.25"},
        {1.5, "1.5", "1.5"},
        {1234567, "1234567", "1234567"},
        {12345678, "1.234568E+07", "12345678"},
        {1e7, "1E+07", "10000000"},
        {16777217, "1.677722E+07", "16777217"},  // single precision holds 16777216
        {1e-7, ".0000001", ".0000001"},
        {1.25e-8, "1.25E-08", ".0000000125"},
        {1234567890123456, "1.234568E+15", "1234567890123456"},
        {12345678901234567.0, "1.234568E+16", "1.234567890123457D+16"},
        {1e16, "1E+16", "1D+16"},
        {1e100, "1E+100", "1D+100"},
        {-2e-30, "-2E-30", "-2D-30"},
        {1e-300, "0", "1D-300"},  // below what single precision holds
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatSingle(c.value), c.single) << c.value;
        EXPECT_EQ(formatDouble(c.value), c.doubled) << c.value;
    }
}

TEST(StateFile, DamagedFilesAreRefusedWithWhatIsWrong) {
    struct Case {
        std::string bytes;
        std::string message;
    };
    // Sound text items that complete a line whose damage lies in the numbers, so the expected
    // message can come only from the number under test.
    const std::string own = ",\"N0CALL\",\"A\",\"72\",\"CT\"\r\n";
    // Each message gives the item's number, its name and the offending text as it stood in the
    // file, so a quoted score appears with its own quotes inside the message's. A blank first line
    // counts as an empty file even when a good line follows. The limits differ by one: counts may
    // reach 10000000 and the next serial 10000001, since the serial is one past the last contact.
    // Several width cases have no line end, and the width is still what gets reported.
    const std::vector<Case> cases = {
        {"", "TEST.DAT: the file is empty"},
        {"  \r\n25,18,23,828" + own, "TEST.DAT: the file is empty"},
        {"25,18,23,828,\"N0CALL\",\"A\",\"72\"\r\n",
         "TEST.DAT: item 8 (own section) is missing: the file holds 7 of its 8 items"},
        {"25\r\n",
         "TEST.DAT: item 2 (multiplier count) is missing: the file holds 1 of its 8 items"},
        {"25,18,X,828" + own, "TEST.DAT: item 3 (valid QSO count) is not a number: \"X\""},
        {"25,18,,828" + own, "TEST.DAT: item 3 (valid QSO count) is not a number: \"\""},
        {"25,18,23,\"828\"" + own, "TEST.DAT: item 4 (score) is not a number: \"\"828\"\""},
        {"25,18,23,1E+999" + own, "TEST.DAT: item 4 (score) is not a number: \"1E+999\""},
        {"INF,18,23,828" + own, "TEST.DAT: item 1 (next serial number) is not a number: \"INF\""},
        {"0x19,18,23,828" + own, "TEST.DAT: item 1 (next serial number) is not a number: \"0x19\""},
        {"25 18,23,828" + own,
         "TEST.DAT: item 1 (next serial number) is followed by \"18\" where a comma belongs"},
        {"25,-1,23,828" + own,
         "TEST.DAT: item 2 (multiplier count) is not a whole number of 0 or more: \"-1\""},
        {"25,18,2.5,828" + own,
         "TEST.DAT: item 3 (valid QSO count) is not a whole number of 0 or more: \"2.5\""},
        {"25,18,1E+30,828" + own,
         "TEST.DAT: item 3 (valid QSO count) is not a whole number of 0 or more: \"1E+30\""},
        {"25,18,10000001,828" + own,
         "TEST.DAT: item 3 (valid QSO count) is more than a contest can reach (10000000): "
         "\"10000001\""},
        {"1E+15,18,23,828" + own,
         "TEST.DAT: item 1 (next serial number) is more than a contest can reach (10000001): "
         "\"1E+15\""},
        {"25,18,23,828,\"N0CALLSIGN1\",\"A\",\"72\",\"CT\"",
         "TEST.DAT: item 5 (own call) is wider than its 10 characters: \"N0CALLSIGN1\""},
        {"25,18,23,828,\"N0CALL\",\"AB\",\"72\",\"CT\"",
         "TEST.DAT: item 6 (own precedence) is wider than its 1 characters: \"AB\""},
        {"25,18,23,828,\"N0CALL\",\"A\",\"723\",\"CT\"",
         "TEST.DAT: item 7 (own check) is wider than its 2 characters: \"723\""},
        {"25,18,23,828,\"N0CALL\",\"A\",\"72\",\"CONNECTIC\"",
         "TEST.DAT: item 8 (own section) is wider than its 8 characters: \"CONNECTIC\""},
        {"25,18,23,828,\"N0CALL", "TEST.DAT: item 5 (own call) has no closing double quote"},
        {"25,18,23,828,\"N0CALL\"X,\"A\",\"72\",\"CT\"",
         "TEST.DAT: item 5 (own call) is followed by \"X\" where a comma belongs"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        dir.write("TEST.DAT", c.bytes);
        StateFileRead read = readStateFile(realFileSystem(), "TEST.DAT");
        // A refused file must hand over no items at all, so a caller cannot apply the sound part
        // of a damaged line.
        EXPECT_FALSE(read.items) << c.bytes;
        EXPECT_EQ(read.error, c.message) << c.bytes;
    }
}

TEST(StateFile, AFileThatCannotBeReadGivesTheSystemReason) {
    TempDir dir;
    std::filesystem::create_directory("TEST.DAT");
    StateFileRead read = readStateFile(realFileSystem(), "TEST.DAT");
    EXPECT_FALSE(read.items);
    EXPECT_EQ(read.error, "TEST.DAT: is a folder, not a regular file");
    FaultyFileSystem fs;
    // The folder from above still stands under this name, so the expected text can come only from
    // the failed open. It is built with strerror because the wording belongs to the platform.
    fs.failEvery("open", EACCES);
    EXPECT_EQ(readStateFile(fs, "TEST.DAT").error,
              std::string("TEST.DAT: ") + std::strerror(EACCES));
}

TEST(StateFile, ACutFileLoadsOrIsRefusedNeverWorse) {
    const std::string whole = "25,18,23,828,\"N0CALL\",\"A\",\"72\",\"CT\"\r\n";
    TempDir dir;
    // The bound includes the full length, so the uncut line is tried as well.
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        dir.write("TEST.DAT", whole.substr(0, length));
        StateFileRead read = readStateFile(realFileSystem(), "TEST.DAT");
        // Exactly one outcome is allowed: items with no such error, or an error that starts with
        // the file name. Which cuts load is left open here; the test only rules out both outcomes
        // together or neither.
        EXPECT_NE(read.items.has_value(), read.error.starts_with("TEST.DAT: ")) << length;
    }
}

}  // namespace
}  // namespace logvane
