// The worked-before row alone on the scripted console.
#include "session/worked_before.h"

#include <gtest/gtest.h>

#include "support/test_platform.h"

namespace logvane {
namespace {

using testing::ScriptedConsole;

TEST(WorkedBefore, NamesTheFirstContactWithTheCallTypedAndBlanksTheRowWithout) {
    ScriptedConsole s;
    QsoLog log;
    ContestState state;
    state.activeBand = "3.5";
    log.append(buildRecord({"0012", "A", "K1ABC", "72", "CT"}, state, "2130"));
    state.activeBand = "7";
    log.append(buildRecord({"0040", "B", "W1AW", "99", "EMA"}, state, "2141"));
    WorkedBefore row(s.console, log, kRules1990);

    s.console.locate(14, 45);
    row.show("72 K1ABC");
    EXPECT_EQ(s.text(15, 1, 53), " Worked before as 0001: 0012 A K1ABC 72 CT  80M 2130 ");
    EXPECT_EQ(s.colour(15, 2), 12);
    EXPECT_EQ(s.console.cursorRow(), 14);
    EXPECT_EQ(s.console.cursorColumn(), 45);

    // The same contact is not drawn again; another one is, with the band of its own time.
    s.console.locate(15, 1);
    s.console.write("x");
    row.show("72 K1ABC C");
    EXPECT_EQ(s.text(15, 1, 1), "x");
    row.show("W1AW");
    EXPECT_EQ(s.text(15, 1, 53), " Worked before as 0002: 0040 B W1AW 99 EMA  40M 2141 ");

    row.show("W1A");
    EXPECT_EQ(s.screen().rowText(15), std::string(80, ' '));
    row.show("W1AW");
    row.clear();
    EXPECT_EQ(s.screen().rowText(15), std::string(80, ' '));
}

}  // namespace
}  // namespace logvane
