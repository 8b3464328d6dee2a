// The cwdaemon keyer against a real daemon on the loopback, through a relay that records
// every datagram the keyer sends.
#include "console/backends/cwdaemon_keyer.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/cwdaemon.h"

namespace logvane {
namespace {

using testing::Daemon;
using testing::Datagrams;
using testing::freePort;
using testing::haveCwdaemon;
using testing::Relay;

// Waits on the keyer's wake descriptor, as the terminal does, until its message has ended.
KeyerNews untilIdle(Keyer& keyer, int limitMs = 6000) {
    KeyerNews all;
    for (int waited = 0; waited < limitMs; waited += 50) {
        pollfd p{keyer.wakeDescriptor(), POLLIN, 0};
        ::poll(&p, 1, 50);
        KeyerNews news = keyer.takeNews();
        all.notes.insert(all.notes.end(), news.notes.begin(), news.notes.end());
        all.sending = news.sending;
        if (!news.sending) return all;
    }
    return all;
}

TEST(CwdaemonKeyer, SendsSpeedTextAndEchoAndLearnsWhenTheMessageEnded) {
    if (!haveCwdaemon()) GTEST_SKIP() << "cwdaemon is not installed";
    Daemon daemon;
    ASSERT_TRUE(daemon.ready());
    Relay relay(daemon.port());
    CwdaemonKeyer keyer(relay.address());

    keyer.setSpeed(40);
    ASSERT_EQ(keyer.send({"TEST", "F2"}), std::nullopt);
    EXPECT_TRUE(keyer.takeNews().sending);
    KeyerNews news = untilIdle(keyer);
    EXPECT_FALSE(news.sending);
    EXPECT_TRUE(news.notes.empty());  // the echo came, not the time limit
    EXPECT_EQ(relay.sent(), (Datagrams{"\x1b"
                                       "240",
                                       "TEST", "\x1bh1"}));

    // Esc: the abort goes out at once and the keyer is idle at once.
    ASSERT_EQ(keyer.send({"PARIS PARIS PARIS", "F4"}), std::nullopt);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    keyer.abort();
    EXPECT_FALSE(keyer.takeNews().sending);
    // A message replacing another aborts it first.
    ASSERT_EQ(keyer.send({"CQ CQ CQ", "F2"}), std::nullopt);
    ASSERT_EQ(keyer.send({"E", "F8"}), std::nullopt);
    news = untilIdle(keyer);
    EXPECT_FALSE(news.sending);
    EXPECT_TRUE(news.notes.empty());
    EXPECT_EQ(relay.sent(), (Datagrams{"\x1b"
                                       "240",
                                       "TEST", "\x1bh1", "PARIS PARIS PARIS", "\x1bh2",
                                       "\x1b"
                                       "4",
                                       "CQ CQ CQ", "\x1bh3",
                                       "\x1b"
                                       "4",
                                       "E", "\x1bh4"}));
}

TEST(CwdaemonKeyer, WithoutADaemonTheMessageEndsWithANoteAndNothingWaits) {
    const std::string address = "127.0.0.1:" + std::to_string(freePort());
    CwdaemonKeyer keyer(address);
    keyer.setSpeed(50);
    ASSERT_EQ(keyer.send({"E", "F8"}), std::nullopt);
    // send returned before anything could have been answered: the wait is on the thread.
    EXPECT_TRUE(keyer.takeNews().sending);
    KeyerNews news = untilIdle(keyer, 10000);
    EXPECT_FALSE(news.sending);
    EXPECT_EQ(news.notes, (std::vector<std::string>{"keyer: no answer from " + address}));
}

TEST(CwdaemonKeyer, AnAddressThatNamesNoHostIsRefused) {
    try {
        CwdaemonKeyer keyer("no-such-host.invalid:6789");
        FAIL() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no-such-host.invalid:6789"), std::string::npos);
    }
}

}  // namespace
}  // namespace logvane
