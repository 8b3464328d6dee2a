// The UTC clock of a whole run: row 1 against the stamps of the contacts.
#include <gtest/gtest.h>

#include "session/run_fixture.h"

namespace logvane::testing {
namespace {

// The main screen comes up 20 s before a minute ends; a contact logged 5 s into the next
// minute is stamped with it, and row 1 shows it already.
TEST(UtcClock, RowOneShowsTheMinuteTheContactIsStampedWith) {
    ContestRun r;
    r.run("TEST 5", std::string(kNewLogSetup) + "<wait 25000>123 a k1abc 72 ct<ret>y",
          {2026, 11, 7, 21, 30, 40, 0});
    ASSERT_EQ(r.dir.read("TEST").substr(0, 17), "*3.5  +0231  0231");
    EXPECT_EQ(r.text(1, 59, 21), " 9:31 PM    02:31 UTC") << r.dump();
}

}  // namespace
}  // namespace logvane::testing
