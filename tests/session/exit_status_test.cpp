// The exit status tells a script how the run ended: 0 only for a confirmed quit of a run that
// did all it was asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "run_fixture.h"
#include "session/options.h"
#include "support/faulty_file_system.h"

namespace logvane {
namespace {

using testing::ContestRun;
using testing::kNewLogSetup;

const std::string kQuit = "<f10>y<ret>q";

std::vector<std::string> folderNames(const testing::TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct StatusCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // written before the run
    std::vector<std::string> options;
    std::string keys;
    int status;
    bool failRenames = false;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class ExitStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ExitStatus, SaysHowTheRunEnded) {
    const StatusCase& c = GetParam();
    ContestRun r;
    for (const auto& [name, bytes] : c.files) r.dir.write(name, bytes);
    r.options = parseCommandLine(c.options).run;
    FaultyFileSystem files;
    if (c.failRenames) files.failEvery("rename", EIO);
    r.options.files = &files;
    r.run("TEST 6", c.keys);
    ASSERT_TRUE(r.ended) << r.dump();
    EXPECT_EQ(r.status, c.status) << r.dump();
    // Ended before the main screen: no file was made, not even the lock's.
    if (c.status == 130) {
        EXPECT_FALSE(r.dir.exists("TEST"));
        EXPECT_FALSE(r.dir.exists("TEST.LCK"));
        EXPECT_EQ(r.dir.exists("TEST.DAT"), !c.files.empty());
    }
}

// At the log name and offset prompts too; the prompt's own tone never sounds.
TEST(CtrlC, AtTheStartUpPromptsEndsAtOnce) {
    for (const char* keys : {"x<code 3>", "xfield<code 3>", "xfield<ret>5<code 3>"}) {
        ContestRun r;
        r.run("", keys);
        ASSERT_TRUE(r.ended) << keys;
        EXPECT_EQ(r.status, 130) << keys;
        EXPECT_TRUE(r.s->speaker.tones.empty()) << keys;
        EXPECT_FALSE(r.dir.exists("FIELD") || r.dir.exists("FIELD.DAT")) << keys;
    }
}

TEST(CtrlC, InTheContestOpensTheQuitQuestionAndNoGoesOn) {
    ContestRun r;
    bool asked = false;
    r.watch = [&](const ScreenModel& screen) {
        asked |= screen.text(13, 20, 15) == "Are you SURE???";
    };
    r.run("TEST 6", std::string(kNewLogSetup) + "1 a k1<code 3>n<ret>abc 11 ct<ret>y");
    EXPECT_TRUE(asked) << r.dump();
    ASSERT_EQ(r.commits.size(), 1u) << r.dump();
    EXPECT_NE(r.commits[0].log.find("K1ABC"), std::string::npos);
}

// Without its lock a second program could log into the same file: the start is refused by name.
TEST(LockRefusal, ALockFileThatCannotBeTakenEndsTheStartWithItsReasonAndNothingWritten) {
    struct Case {
        const char* reason;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"it is a folder", [] { std::filesystem::create_directory("TEST.LCK"); }},
        {"it is a symbolic link",
         [] {
             std::ofstream("OTHER.LCK") << "";
             std::filesystem::create_symlink("OTHER.LCK", "TEST.LCK");
         }},
        {"it is a symbolic link", [] { std::filesystem::create_symlink("NOWHERE", "TEST.LCK"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        ContestRun r;
        c.make();
        const auto before = folderNames(r.dir);
        r.run("TEST 6", "xq");
        ASSERT_TRUE(r.ended) << r.dump();
        EXPECT_EQ(r.status, 1);
        const std::string message =
            std::string("Cannot lock the log with TEST.LCK: ") + c.reason + ". Returning to DOS.";
        EXPECT_EQ(r.text(23, 1, static_cast<int>(message.size()) + 1), message + " ");
        EXPECT_EQ(folderNames(r.dir), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExitStatus,
    ::testing::Values(
        StatusCase{"confirmed_quit", {}, {}, kNewLogSetup + kQuit, 0},
        StatusCase{"confirmed_quit_of_a_resumed_log",
                   {{"TEST.DAT", "1,0,0,0,\"K9OP\",\"B\",\"55\",\"IL\"\r\n"}},
                   {},
                   "x80m<ret>" + kQuit,
                   0},
        StatusCase{"log_without_its_state_file", {{"TEST", ""}}, {}, "xq", 1},
        StatusCase{"damaged_state_file", {{"TEST.DAT", "1,2,3\r\n"}}, {}, "xq", 1},
        // The run went on without the list, but the list asked for was never used.
        StatusCase{"missing_check_partial_list_acknowledged",
                   {},
                   {"--scp=missing.scp"},
                   "xk9op<ret>b<ret>55<ret>il<ret><wait 300> 80m<ret>" + kQuit,
                   1},
        // Ctrl-C before the main screen: the end at once, nothing written.
        StatusCase{"ctrl_c_at_the_title", {}, {}, "<code 3>", 130},
        StatusCase{"ctrl_c_at_a_set_up_question", {}, {}, "xk9op<ret>b<code 3>", 130},
        StatusCase{
            "ctrl_c_at_the_band_question", {}, {}, "xk9op<ret>b<ret>55<ret>il<ret>8<code 3>", 130},
        StatusCase{"ctrl_c_at_the_band_question_of_a_resumed_log",
                   {{"TEST.DAT", "1,0,0,0,\"K9OP\",\"B\",\"55\",\"IL\"\r\n"}},
                   {},
                   "x<code 3>",
                   130},
        // In the contest it is F10: the quit question, and Y saves.
        StatusCase{"ctrl_c_in_the_contest_asks_to_quit",
                   {},
                   {},
                   kNewLogSetup + std::string("<code 3>y<ret>q"),
                   0},
        StatusCase{"ended_without_saving",
                   {},
                   {},
                   kNewLogSetup + std::string("<f10>y<ret><f10>q"),
                   1,
                   true}),
    [](const ::testing::TestParamInfo<StatusCase>& p) { return p.param.name; });

}  // namespace
}  // namespace logvane
