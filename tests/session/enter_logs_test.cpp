// The confirmation with [entry] enter_logs = true: Enter logs as Y does, and every other key
// but Y gives the line back to the editor, where it can be mended.
#include <gtest/gtest.h>

#include <string>

#include "run_fixture.h"

namespace logvane {
namespace {

using testing::ContestRun;
using testing::kNewLogSetup;
using testing::logLine;

// The tests type this complete line, which brings up the Y/N question, and then try different
// answers to it. With enterLogs set, Enter and Y must commit the contact, while another key must
// leave nothing in r.commits and the line open for editing. The last test leaves the option off,
// where Enter and N both discard the line.
constexpr const char* kLine = "123 a k1abc 72 ct<ret>";

std::string logged(const std::string& section) {
    return logLine("*3.5", "+0330", "0330", "0123", "A", "K1ABC", "72", section);
}

TEST(EnterLogs, EnterAndYLogTheContact) {
    for (const char* answer : {"<ret>", "y", "Y"}) {
        ContestRun r;
        r.options.enterLogs = true;
        r.run("test 6", std::string(kNewLogSetup) + kLine + answer);
        ASSERT_EQ(r.commits.size(), 1u) << answer << r.dump();
        EXPECT_EQ(r.commits[0].log, logged("CT")) << answer;
        // The next serial is offered, so the entry has moved on to a new contact.
        EXPECT_EQ(r.text(14, 2, 12), "Send: # 0002") << answer;
    }
}

TEST(EnterLogs, AnyOtherKeyPutsTheLineBackToBeMended) {
    for (const char* answer : {"n", "<esc>", "x", " ", "<up>"}) {
        ContestRun r;
        r.options.enterLogs = true;
        bool asked = false, back = false;
        r.watch = [&](const ScreenModel& screen) {
            asked |= screen.text(14, 59, 7) == "(Y/N) _";
            // The line must come back after the question, so asked is needed first. The 26
            // characters and 23 blanks fill columns 32 to 80, which also proves that the (Y/N) at
            // column 59 has been cleared.
            back |= asked &&
                    screen.text(14, 32, 49) == "Rcvd: # 123 A K1ABC 72 CT_" + std::string(23, ' ');
        };
        r.run("test 6", std::string(kNewLogSetup) + kLine + answer);
        EXPECT_TRUE(r.commits.empty()) << answer;
        EXPECT_TRUE(back) << answer << r.dump();
        // The line is in the editor as if typed: Backspace takes its last letters.
        ContestRun mended;
        mended.options.enterLogs = true;
        // Two backspaces take CT off and ME replaces it; the first Enter brings the question back
        // and the second answers it.
        mended.run("test 6", std::string(kNewLogSetup) + kLine + answer + "<bs><bs>me<ret><ret>");
        ASSERT_EQ(mended.commits.size(), 1u) << answer << mended.dump();
        EXPECT_EQ(mended.commits[0].log, logged("ME")) << answer;
    }
}

TEST(EnterLogs, TheLineBackShowsItsEarlierContactAndF7StillEmptiesIt) {
    ContestRun r;
    r.options.enterLogs = true;
    ScreenModel shown;
    r.watch = [&](const ScreenModel& screen) { shown = screen; };
    // The Enter after kLine logs K1ABC, so the second line is a duplicate when N hands it back.
    r.run("test 6", std::string(kNewLogSetup) + kLine + "<ret>" + "5 b k1abc 11 ct<ret>n");
    EXPECT_EQ(shown.text(14, 32, 24), "Rcvd: # 5 B K1ABC 11 CT_") << r.dump();
    EXPECT_EQ(shown.text(15, 2, 22), "Worked before as 0001:") << r.dump();

    ContestRun reentered;
    reentered.options.enterLogs = true;
    // Without F7 the typed call would follow the returned line; here it must stand alone.
    reentered.run("test 6", std::string(kNewLogSetup) + kLine + "n<f7>w1aw");
    EXPECT_EQ(reentered.text(14, 32, 13), "Rcvd: # W1AW_") << reentered.dump();
}

TEST(EnterLogs, WithoutItEnterAndNDropTheLine) {
    for (const char* answer : {"<ret>", "n"}) {
        ContestRun r;
        r.run("test 6", std::string(kNewLogSetup) + kLine + answer);
        EXPECT_TRUE(r.commits.empty()) << answer;
        // The cursor directly after the label shows that the field is empty.
        EXPECT_EQ(r.text(14, 32, 10), "Rcvd: # _ ") << answer << r.dump();
    }
}

}  // namespace
}  // namespace logvane
