// A log keeps the rules it was started under: its rules file, written with the first commit,
// is what a resume goes by, and a start that names other rules is refused.
#include "session/log_rules.h"

#include <gtest/gtest.h>

#include "run_fixture.h"
#include "storage/file_system.h"

namespace logvane {
namespace {

using testing::ContestRun;
using testing::logLine;

const char* const kQuit =
    "<f10>y<ret>"
    "q";

RunOptions named(const std::string& rules, const std::string& by) {
    RunOptions options;
    options.rules = &contestRules(rules, rules);
    options.rulesNamedBy = by;
    return options;
}

TEST(LogRules, AResumeKeepsTheRulesOfTheFirstCommitAndOthersAreRefused) {
    ContestRun r;
    r.options = named("current", "--rules current");
    r.run("TEST 6",
          std::string("xk9op<ret>u<ret>55<ret>il<ret>80m<ret>") + "1 u w9aaa 60 nny<ret>y" + kQuit);
    ASSERT_EQ(r.commits.size(), 1u) << r.dump();
    // 21:30 local and 6 hours: the next UTC day.
    EXPECT_EQ(r.dir.read("TEST.RUL"),
              "rules=current\r\nsections=current\r\nfirst=2026-11-08 0330\r\n");

    // Resumed with no rules named: today's, so U and ONE are taken as typed.
    r.options = RunOptions{};
    r.run("TEST 6", std::string("x80m<ret>") + "2 u ve3aa 61 one<ret>y" + kQuit);
    ASSERT_EQ(r.commits.size(), 1u) << r.dump();
    EXPECT_EQ(r.commits[0].log.substr(53),
              logLine("", "+0330", "0330", "0002", "U", "VE3AA", "61", "ONE"));
    EXPECT_EQ(r.dir.read("TEST.RUL"),
              "rules=current\r\nsections=current\r\nfirst=2026-11-08 0330\r\n");

    // Other rules named, by the command line or by the section list: refused, nothing changed.
    const std::string logBefore = r.dir.read("TEST");
    struct Refusal {
        RunOptions options;
        const char* row23;
    };
    RunOptions sections = named("current", "--rules current");
    sections.rules = &contestRules("current", "1990");
    sections.sectionsNamedBy = "--sections 1990";
    const Refusal refusals[] = {
        {named("1990", "--rules 1990"),
         "The log TEST keeps the rules current, not 1990. Returning to DOS."},
        {named("1990", "rules = \"1990\" in logvane.toml"),
         "The log TEST keeps the rules current, not 1990. Returning to DOS."},
        {sections, "The log TEST keeps the section list current, not 1990. Returning to DOS."},
    };
    for (const Refusal& refusal : refusals) {
        r.options = refusal.options;
        r.run("TEST 6", "xq");
        EXPECT_TRUE(r.ended) << r.dump();
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.s->screen().rowText(23).substr(0, std::string(refusal.row23).size()),
                  refusal.row23);
        EXPECT_EQ(r.dir.read("TEST"), logBefore);
    }
    // Before the terminal, the same in one line for stderr.
    EXPECT_EQ(resumeConflict(realFileSystem(), "TEST", named("1990", "--rules 1990")),
              "the log TEST keeps the rules current (TEST.RUL), but --rules 1990 names 1990: "
              "leave that out to resume the log, or start a new one");
    EXPECT_EQ(resumeConflict(realFileSystem(), "TEST", named("current", "--rules current")),
              std::nullopt);
    EXPECT_EQ(resumeConflict(realFileSystem(), "OTHER", named("1990", "--rules 1990")),
              std::nullopt);
}

TEST(LogRules, ADamagedFileIsSaidAndAStaleOneIsReplacedByANewLog) {
    ContestRun r;
    r.dir.write("TEST.DAT", "1,0,0,0,\"K9OP\",\"B\",\"55\",\"IL\"\r\n");
    r.dir.write("TEST.RUL", "rules=1991\r\n");
    r.dir.write("TEST.RUL.logvane-tmp.a1B2c3", "rules=cur");
    bool said = false;
    r.watch = [&](const ScreenModel& screen) {
        const std::string problem = "TEST.RUL: line 1: rules is \"1991\", not 1990 or current";
        said |= screen.text(23, 1, static_cast<int>(problem.size())) == problem;
    };
    // Under the rules given (1990), U is asked for again.
    r.run("TEST 6",
          std::string("x<wait 300> 80m<ret>") + "1 u w9aaa 60 il<ret>y" + "a<ret>" + kQuit);
    EXPECT_TRUE(said) << r.dump();
    ASSERT_EQ(r.commits.size(), 1u) << r.dump();
    EXPECT_EQ(r.commits[0].log, logLine("*3.5", "+0330", "0330", "0001", "A", "W9AAA", "60", "IL"));
    EXPECT_FALSE(r.dir.exists("TEST.RUL.logvane-tmp.a1B2c3"));
    // The log had no contact: its first commit writes the file anew.
    EXPECT_EQ(r.dir.read("TEST.RUL"), "rules=1990\r\nsections=1990\r\nfirst=2026-11-08 0330\r\n");

    // A file beside a log that is no longer there is not that of a new log.
    ContestRun fresh;
    fresh.dir.write("TEST.RUL", "rules=current\r\n");
    fresh.run("TEST 6", std::string(testing::kNewLogSetup) + "1 a w9aaa 60 il<ret>y" + kQuit);
    ASSERT_EQ(fresh.commits.size(), 1u) << fresh.dump();
    EXPECT_EQ(fresh.dir.read("TEST.RUL"),
              "rules=1990\r\nsections=1990\r\nfirst=2026-11-08 0330\r\n");
}

}  // namespace
}  // namespace logvane
