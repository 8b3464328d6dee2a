/*
 * Checks that contest rules survive the trip to their key=value text and back, and that damaged
 * text is refused with a message naming the file and, where one line is at fault, that line. The
 * formatter and parser are first tried on strings alone. The last test then goes through the real
 * file system in a temporary folder, using the formatter's output as the expected file content.
 */
#include "storage/rules_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::TempDir;

// The first contact's time is held as minutes after midnight: 3 * 60 + 30 = 210 is written as
// 0330.
const LogRules kCurrent{"current", "current",
                        FirstContact{*parseIsoDate("2026-11-08"), 3 * 60 + 30}};

TEST(RulesFile, WritesKeyLinesAndReadsThemBack) {
    EXPECT_EQ(formatRulesFile(kCurrent),
              "rules=current\r\nsections=current\r\nfirst=2026-11-08 0330\r\n");
    const LogRules noDate{"current", "1990", std::nullopt};
    EXPECT_EQ(formatRulesFile(noDate), "rules=current\r\nsections=1990\r\n");
    for (const LogRules& rules : {kCurrent, noDate}) {
        const RulesFileRead read = parseRulesFile(formatRulesFile(rules), "LOG.RUL");
        ASSERT_TRUE(read.rules) << read.problem;
        EXPECT_EQ(*read.rules, rules);
    }
    // Lines ended by LF alone read the same; a missing section list follows the rules.
    const RulesFileRead bare = parseRulesFile("rules=current\n", "LOG.RUL");
    ASSERT_TRUE(bare.rules);
    EXPECT_EQ(bare.rules->sections, "current");
    EXPECT_FALSE(bare.rules->first);
}

struct DamagedCase {
    const char* bytes;
    const char* problem;
};

TEST(RulesFile, DamageIsNamedWithItsLineAndTheFileIsNotUsed) {
    // A date must exist in the calendar (November 31 does not) and 2400 is past the last minute of
    // a day. The last case shows that an escape byte reaches the message as "?".
    const DamagedCase cases[] = {
        {"", "LOG.RUL: names no rules"},
        {"sections=current\r\n", "LOG.RUL: names no rules"},
        {"rules=current\r\nsections=curr", "LOG.RUL: line 2: has no line end"},
        {"rules=1991\r\n", "LOG.RUL: line 1: rules is \"1991\", not 1990 or current"},
        {"rules=current\r\nfirst=2026-11-31 0330\r\n",
         "LOG.RUL: line 2: first is \"2026-11-31 0330\", not YYYY-MM-DD HHMM"},
        {"rules=current\r\nfirst=2026-11-08 2400\r\n",
         "LOG.RUL: line 2: first is \"2026-11-08 2400\", not YYYY-MM-DD HHMM"},
        {"rules=current\r\nband=20\r\n", "LOG.RUL: line 2: unknown key \"band\""},
        {"\x1b[2J\r\n", "LOG.RUL: line 1: \"?[2J\" is not key=value"},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.bytes);
        const RulesFileRead read = parseRulesFile(c.bytes, "LOG.RUL");
        EXPECT_FALSE(read.rules);
        EXPECT_FALSE(read.missing);
        EXPECT_EQ(read.problem, c.problem);
    }
    // Every cut of a good file is read whole or refused, never half taken.
    const std::string whole = formatRulesFile(kCurrent);
    // A cut just after a line end can be accepted: the first 15 bytes are the complete rules line,
    // which reads as rules without a first contact.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const RulesFileRead read = parseRulesFile(whole.substr(0, length), "LOG.RUL");
        EXPECT_TRUE(!read.rules || read.rules->first == std::nullopt || *read.rules == kCurrent)
            << length;
        // Exactly one of the two must be present: rules or a problem text.
        EXPECT_NE(read.rules.has_value(), !read.problem.empty()) << length;
    }
}

TEST(RulesFile, MissingOddAndWrittenFiles) {
    TempDir dir;
    EXPECT_TRUE(readRulesFile(realFileSystem(), "LOG.RUL").missing);
    // A folder under the file's name must count as a problem, not as a missing file.
    std::filesystem::create_directory(dir.path() / "LOG.RUL");
    const RulesFileRead folder = readRulesFile(realFileSystem(), "LOG.RUL");
    EXPECT_FALSE(folder.missing);
    EXPECT_FALSE(folder.rules);
    EXPECT_NE(folder.problem.find("LOG.RUL"), std::string::npos) << folder.problem;
    std::filesystem::remove(dir.path() / "LOG.RUL");

    ASSERT_FALSE(writeRulesFile(realFileSystem(), rulesFileName("LOG"), kCurrent));
    EXPECT_EQ(dir.read("LOG.RUL"), formatRulesFile(kCurrent));
    const RulesFileRead read = readRulesFile(realFileSystem(), "LOG.RUL");
    ASSERT_TRUE(read.rules);
    EXPECT_EQ(*read.rules, kCurrent);
}

}  // namespace
}  // namespace logvane
