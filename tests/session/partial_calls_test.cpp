// Row 3 alone on the scripted console: the check partial list as it is read, and the calls drawn
// for the line typed so far.
#include "session/partial_calls.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::ScriptedConsole;
using testing::TempDir;

TEST(PartialCalls, AListThatCannotHelpIsSaidUntilAKeyAndTheLogStillDoes) {
    struct Case {
        const char* name;
        const char* bytes;  // nullptr: no file
        bool loaded;
        const char* said;  // row 23
        const char* row3;  // for "K1A" typed, with K1ABD in the log
    } cases[] = {
        {"missing", nullptr, false,
         "Cannot read the check partial list TEST.SCP: No such file or directory", "K1ABD"},
        {"empty", "\r\n", false, "The check partial list TEST.SCP holds no calls", "K1ABD"},
        {"calls", "K1ABC\r\nW1AW\r\n", true, "", "K1ABD K1ABC"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (c.bytes) dir.write("TEST.SCP", c.bytes);
        ScriptedConsole s("<wait 300> ");  // a key typed once the message is up
        std::string said;
        s.terminal.onPresent = [&](const ScreenModel& screen) {
            if (said.empty()) said = trim(screen.text(23, 1, 80));
        };
        QsoLog log;
        ContestState state;
        log.append(buildRecord({"1", "A", "K1ABD", "72", "CT"}, state, "2130"));
        PartialCalls row(s.console, log, true, nullptr);
        EXPECT_EQ(row.loadList(realFileSystem(), "TEST.SCP"), c.loaded) << c.name;
        EXPECT_EQ(said, c.said) << c.name;
        EXPECT_EQ(trim(s.text(23, 1, 80)), "") << c.name;        // gone with the key
        EXPECT_EQ(s.terminal.exhausted(), !c.loaded) << c.name;  // the key answered it
        row.show("K1A");
        EXPECT_EQ(trim(s.text(3, 1, 80)), c.row3) << c.name;
        row.clear();
        EXPECT_EQ(trim(s.text(3, 1, 80)), "") << c.name;
    }
}

}  // namespace
}  // namespace logvane
