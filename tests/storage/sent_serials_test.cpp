// The side file of the serials a networked node sent.
#include "storage/sent_serials.h"

#include <gtest/gtest.h>

#include "support/test_platform.h"

namespace logvane {
namespace {

TEST(SentSerials, LinesAreWrittenReadBackAndALaterOneForTheSameContactWins) {
    testing::TempDir dir;
    const std::string path = (dir.path() / "TEST.SNT").string();
    EXPECT_TRUE(readSentSerials(realFileSystem(), path).serials.empty());  // no file yet
    ASSERT_FALSE(appendSentSerial(realFileSystem(), path, 1, {17, true, {}}));
    ASSERT_FALSE(appendSentSerial(realFileSystem(), path, 2, {18, false, {}}));
    ASSERT_FALSE(appendSentSerial(realFileSystem(), path, 2, {12345, true, {}}));
    EXPECT_EQ(dir.read("TEST.SNT"), "0001,0017,C\r\n0002,0018,U\r\n0002,12345,C\r\n");
    const SentSerialsRead read = readSentSerials(realFileSystem(), path);
    EXPECT_TRUE(read.clean());
    EXPECT_EQ(read.serials, (SentSerials{{1, {17, true, {}}}, {2, {12345, true, {}}}}));
}

TEST(SentSerials, DamagedLinesAndAStoppedWriteAreLeftOutAndCounted) {
    struct Case {
        std::string bytes;
        long long damaged;
        bool unfinished;
    };
    const std::vector<Case> cases = {
        {"0001,0017,X\r\n", 1, false},
        {"0001,,C\r\n", 1, false},
        {"0,0017,C\r\n", 1, false},
        {"0001,0000,C\r\n", 1, false},
        {"0001,0017\r\n", 1, false},
        {"1,17,C,\r\n", 1, false},
        {"0001,0017,C", 0, true},
        {"\x1b[2J\r\n", 1, false},
        {"1,9999999999,C\r\n", 1, false},
        // The operator's call, as this program writes one, or the line is not trusted.
        {"1,17,C,n2bb\r\n", 1, false},
        {"1,17,C,N2BB,X\r\n", 1, false},
        {"1,17,C,N2BB X\r\n", 1, false},
        {"1,17,C,/\r\n", 1, false},
    };
    for (const Case& c : cases) {
        const SentSerialsRead read = parseSentSerials("0005,0009,U\r\n" + c.bytes);
        EXPECT_EQ(read.damagedLines, c.damaged) << c.bytes;
        EXPECT_EQ(read.unfinishedLine, c.unfinished) << c.bytes;
        EXPECT_EQ(read.serials, (SentSerials{{5, {9, false, {}}}})) << c.bytes;
    }
}

// A node that names its operator writes it as a fourth field; lines without one, as older
// versions and nodes without an operator write them, read as before.
TEST(SentSerials, TheOperatorIsAFourthFieldAndLinesWithoutOneReadAsBefore) {
    testing::TempDir dir;
    const std::string path = (dir.path() / "TEST.SNT").string();
    ASSERT_FALSE(appendSentSerial(realFileSystem(), path, 1, {17, true, "N2BB"}));
    ASSERT_FALSE(appendSentSerial(realFileSystem(), path, 2, {18, false, {}}));
    ASSERT_FALSE(appendSentSerial(realFileSystem(), path, 3, {19, true, "VE3/K9OP"}));
    EXPECT_EQ(dir.read("TEST.SNT"), "0001,0017,C,N2BB\r\n0002,0018,U\r\n0003,0019,C,VE3/K9OP\r\n");
    const SentSerialsRead read = readSentSerials(realFileSystem(), path);
    EXPECT_TRUE(read.clean());
    EXPECT_EQ(
        read.serials,
        (SentSerials{{1, {17, true, "N2BB"}}, {2, {18, false, {}}}, {3, {19, true, "VE3/K9OP"}}}));
    ASSERT_FALSE(rewriteSentSerials(realFileSystem(), path, read.serials));
    EXPECT_EQ(dir.read("TEST.SNT"), "0001,0017,C,N2BB\r\n0002,0018,U\r\n0003,0019,C,VE3/K9OP\r\n");
}

}  // namespace
}  // namespace logvane
