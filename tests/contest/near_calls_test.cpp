#include "contest/near_calls.h"

#include <gtest/gtest.h>

namespace logvane {
namespace {

using Calls = std::vector<std::string>;

QsoLog logOf(const Calls& calls) {
    QsoLog log;
    for (const std::string& call : calls) {
        QsoRecord record;
        record.setCallsign(call);
        log.append(record);
    }
    return log;
}

TEST(NearCalls, FindsCallsOneCharacterAwayLogFirst) {
    const CheckPartial list = CheckPartial::fromText("W1AW\nW1AX\nW1A\nW1AWX\nK1AW\nW2AW\nW1XYZ\n");
    SectionTable sections;
    sections.load();
    const CallHistory history =
        CallHistory::fromText("!!Order!!,Call\nW1AV\nWA1AW\n", sections).history;
    const QsoLog log = logOf({"W1AY", "W1AY", "N1AW"});
    struct Case {
        const char* typed;
        Calls inLog, others;
    };
    const Case cases[] = {
        // W1AQ: one changed character from the log, the list and the history.
        {"W1AQ", {"W1AY"}, {"W1A", "W1AV", "W1AW", "W1AX"}},
        {"w1aq", {"W1AY"}, {"W1A", "W1AV", "W1AW", "W1AX"}},
        // An exact match anywhere shows nothing.
        {"W1AW", {}, {}},
        {"W1AY", {}, {}},
        {"W1AV", {}, {}},
        // A dropped character (W1AW) beside a changed one (W1AWX), and added ones.
        {"W1AWQ", {}, {"W1AW", "W1AWX"}},
        {"1AW", {"N1AW"}, {"K1AW", "W1AW"}},
        // Two away is not near; too short is nothing.
        {"W9XQ", {}, {}},
        {"W1", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const NearCalls near = findNearCalls(c.typed, log, &list, &history, 30);
        EXPECT_EQ(near.inLog, c.inLog);
        EXPECT_EQ(near.others, c.others);
    }
    // Without a list or a history only the log is looked in; the limit holds for each kind.
    EXPECT_EQ(findNearCalls("W1AQ", log, nullptr, nullptr, 30).others, Calls{});
    EXPECT_EQ(findNearCalls("W1AQ", log, &list, &history, 2).others, (Calls{"W1A", "W1AV"}));
}

}  // namespace
}  // namespace logvane
