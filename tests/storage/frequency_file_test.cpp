#include "storage/frequency_file.h"

#include <gtest/gtest.h>

#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::TempDir;

TEST(FrequencyFile, LinesAreSerialHertzAndAModeThatCannotBreakThem) {
    EXPECT_EQ(frequencyLine(1, {7025000, "CW"}), "0001,7025000,CW\r\n");
    EXPECT_EQ(frequencyLine(12345, {145000000, "PKTUSB"}), "12345,145000000,PKTUSB\r\n");
    // A mode from the radio's library is only ever letters and digits here.
    EXPECT_EQ(frequencyLine(2, {14025000, "C,W\r\nX"}), "0002,14025000,CWX\r\n");
    EXPECT_EQ(frequencyLine(3, {3500000, ""}), "0003,3500000,\r\n");
}

struct ParseCase {
    const char* name;
    std::string bytes;
    FrequencyTable frequencies;
    long long damaged, beyond;
    bool unfinished;
};

class ParseFrequencyFile : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseFrequencyFile, KeepsTheGoodLinesOfAnyBytes) {
    const ParseCase& c = GetParam();
    const FrequencyFileRead read = parseFrequencyFile(c.bytes, 3);
    EXPECT_EQ(read.frequencies, c.frequencies);
    EXPECT_EQ(read.damagedLines, c.damaged);
    EXPECT_EQ(read.beyondLog, c.beyond);
    EXPECT_EQ(read.unfinishedLine, c.unfinished);
    EXPECT_EQ(read.clean(), c.damaged == 0 && c.beyond == 0 && !c.unfinished);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseFrequencyFile,
    ::testing::Values(
        ParseCase{"empty", "", {}, 0, 0, false},
        ParseCase{"whole",
                  "0001,7025000,CW\r\n0003,14025300,USB\n",
                  {{1, {7025000, "CW"}}, {3, {14025300, "USB"}}},
                  0,
                  0,
                  false},
        // A line rewritten later (a correction appended) wins.
        ParseCase{"later_wins",
                  "0001,7025000,CW\r\n0001,7030000,CW\r\n",
                  {{1, {7030000, "CW"}}},
                  0,
                  0,
                  false},
        ParseCase{
            "cut_last_line", "0001,7025000,CW\r\n0002,70", {{1, {7025000, "CW"}}}, 0, 0, true},
        // Even a cut line that parses is not trusted: its digits may be short.
        ParseCase{"cut_but_parses", "0002,7025000,C", {}, 0, 0, true},
        ParseCase{"damaged",
                  "0001,7025000\r\n0002,,CW\r\n0000,7025000,CW\r\n0002,7o25000,CW\r\n"
                  "0002,7025000,C W\r\n\r\n0002,1234567890123,CW\r\n0002,7025000,CW,X\r\n"
                  "0003,7040000,CW\r\n",
                  {{3, {7040000, "CW"}}},
                  8,
                  0,
                  false},
        // Lines for contacts the log does not have (an edit that dropped some) are left out.
        ParseCase{"beyond_the_log",
                  "0004,7025000,CW\r\n0002,7025000,CW\r\n",
                  {{2, {7025000, "CW"}}},
                  0,
                  1,
                  false}),
    [](const ::testing::TestParamInfo<ParseCase>& p) { return p.param.name; });

TEST(FrequencyFile, AppendsCreatesAndKeepsInStepWithTheLog) {
    TempDir dir;
    EXPECT_TRUE(readFrequencyFile(realFileSystem(), "LOG.FRQ", 5).missing);
    EXPECT_FALSE(updateFrequencyFile(realFileSystem(), "LOG.FRQ", 5, [](FrequencyTable&) {}));
    EXPECT_FALSE(dir.exists("LOG.FRQ"));  // nothing to keep, nothing made

    ASSERT_FALSE(appendFrequency(realFileSystem(), "LOG.FRQ", 1, {7025000, "CW"}));
    ASSERT_FALSE(appendFrequency(realFileSystem(), "LOG.FRQ", 2, {7030000, "CW"}));
    ASSERT_FALSE(appendFrequency(realFileSystem(), "LOG.FRQ", 3, {14025000, "CW"}));
    EXPECT_EQ(dir.read("LOG.FRQ"), "0001,7025000,CW\r\n0002,7030000,CW\r\n0003,14025000,CW\r\n");

    // Contact 2 deleted and the later ones moved down: the file follows.
    ASSERT_FALSE(updateFrequencyFile(realFileSystem(), "LOG.FRQ", 2, [](FrequencyTable& table) {
        FrequencyTable moved;
        for (const auto& [serial, frequency] : table)
            if (serial != 2) moved[serial > 2 ? serial - 1 : serial] = frequency;
        table = moved;
    }));
    EXPECT_EQ(dir.read("LOG.FRQ"), "0001,7025000,CW\r\n0002,14025000,CW\r\n");
    // A change that leaves a serial above the log's count does not write it.
    ASSERT_FALSE(updateFrequencyFile(realFileSystem(), "LOG.FRQ", 1, [](FrequencyTable&) {}));
    EXPECT_EQ(dir.read("LOG.FRQ"), "0001,7025000,CW\r\n");
}

TEST(FrequencyFile, AFolderInItsPlaceIsAnErrorNotAMissingFile) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "LOG.FRQ");
    const FrequencyFileRead read = readFrequencyFile(realFileSystem(), "LOG.FRQ", 1);
    EXPECT_FALSE(read.missing);
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->file, "LOG.FRQ");
}

}  // namespace
}  // namespace logvane
