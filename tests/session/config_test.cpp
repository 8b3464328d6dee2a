#include "session/config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_platform.h"

namespace logvane {
namespace {

using logvane::testing::TempDir;

// The options of a start in `dir` (its config file, if any, is logvane.toml there).
CommandLine startIn(const TempDir& dir, const std::vector<std::string>& args) {
    config::ConfigPlaces places{dir.path().string(), "", ""};
    return withConfig(parseCommandLine(args), places);
}

TEST(StationConfig, FillsInWhatTheCommandLineLeavesAndTheCommandLineWins) {
    TempDir dir;
    dir.write("logvane.toml",
              "rules = \"current\"\nmute = true\nprinter = \"file.prn\"\nscp = \"calls\"\n");
    CommandLine fromFile = startIn(dir, {"LOG", "5"});
    ASSERT_EQ(fromFile.error, "");
    EXPECT_EQ(fromFile.run.rules, "current");
    EXPECT_EQ(fromFile.run.sections, "current");
    EXPECT_TRUE(fromFile.mute);
    EXPECT_EQ(fromFile.printerPath, "file.prn");
    EXPECT_TRUE(fromFile.run.scp);
    EXPECT_EQ(fromFile.run.scpFile, "calls");
    EXPECT_EQ(fromFile.words, "LOG 5");

    CommandLine overridden =
        startIn(dir, {"--rules", "1990", "--printer", "/dev/usb/lp0", "--scp", "LOG"});
    ASSERT_EQ(overridden.error, "");
    EXPECT_EQ(overridden.run.rules, "1990");
    EXPECT_EQ(overridden.run.sections, "1990");
    EXPECT_EQ(overridden.printerPath, "/dev/usb/lp0");
    EXPECT_EQ(overridden.run.scpFile, "");  // the bare --scp: the default list

    CommandLine none = startIn(dir, {"--no-config", "LOG"});
    ASSERT_EQ(none.error, "");
    EXPECT_EQ(none.run.rules, "1990");
    EXPECT_FALSE(none.mute);
    EXPECT_EQ(none.printerPath, "");
}

struct RulesCase {
    std::string file;
    std::vector<std::string> args;
    std::string rules, sections;
};

class RulesAndSections : public ::testing::TestWithParam<RulesCase> {};

// Within one place --sections beats --rules; the command line beats the file.
TEST_P(RulesAndSections, SettleInOrder) {
    TempDir dir;
    dir.write("logvane.toml", GetParam().file);
    CommandLine cl = startIn(dir, GetParam().args);
    ASSERT_EQ(cl.error, "");
    EXPECT_EQ(cl.run.rules, GetParam().rules);
    EXPECT_EQ(cl.run.sections, GetParam().sections);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RulesAndSections,
    ::testing::Values(RulesCase{"", {}, "1990", "1990"},
                      RulesCase{"", {"--rules", "current"}, "current", "current"},
                      RulesCase{"", {"--rules=1990", "--sections=current"}, "1990", "current"},
                      RulesCase{"", {"--sections=1990", "--rules=current"}, "current", "1990"},
                      RulesCase{"rules = \"current\"\n", {}, "current", "current"},
                      RulesCase{"rules = \"current\"\nsections = \"1990\"\n", {}, "current",
                                "1990"},
                      RulesCase{"sections = \"1990\"\n", {"--rules", "current"}, "current",
                                "current"},
                      RulesCase{"rules = \"current\"\n", {"--sections", "1990"}, "current",
                                "1990"}));

TEST(StationConfig, BadFilesAndNamesAreOneLineWithTheFile) {
    TempDir dir;
    dir.write("logvane.toml", "[radio]\nmodel = 2\n");
    EXPECT_EQ(startIn(dir, {"LOG"}).error,
              "logvane: " + dir.path().string() +
                  "/logvane.toml line 1, key \"radio\": unknown table");
    // --config names a file in place of the search; a missing one is refused.
    dir.write("good.toml", "mute = true\n");
    CommandLine named = startIn(dir, {"--config", dir.path().string() + "/good.toml"});
    EXPECT_EQ(named.error, "");
    EXPECT_TRUE(named.mute);
    EXPECT_EQ(startIn(dir, {"--config=missing.toml"}).error,
              "logvane: missing.toml: cannot read it: No such file or directory");
    EXPECT_EQ(startIn(dir, {"--config", "x.toml", "--no-config"}).error,
              "logvane: --config and --no-config cannot both be given");
    EXPECT_NE(startIn(dir, {"--config"}).error.find("--config needs a file name"),
              std::string::npos);
}

}  // namespace
}  // namespace logvane
