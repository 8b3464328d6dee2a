// The real radio back end against hamlib's dummy radio behind a rigctld on the loopback.
#include "console/backends/hamlib_radio.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "support/rigctld.h"

namespace logvane {
namespace {

using testing::Rigctld;

// Waits (polling the reading) until `done` holds or `seconds` pass; true when it held.
bool eventually(HamlibRadio& radio, double seconds,
                const std::function<bool(const RadioReading&)>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done(radio.latest())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done(radio.latest());
}

TEST(HamlibRadio, FollowsTheDummyRadioLosesItAndFindsItAgain) {
    if (!radioSupportBuilt() || !Rigctld::available()) GTEST_SKIP() << "no hamlib or rigctld";
    Rigctld rigctld;
    HamlibRadio radio({2, rigctld.address(), 0});
    radio.start();
    ASSERT_TRUE(eventually(radio, 5, [](const RadioReading& r) { return r.connected; }));
    RadioReading first = radio.latest();
    EXPECT_TRUE(first.attempted);
    EXPECT_EQ(first.frequencyHz, 145000000);
    EXPECT_EQ(first.mode, "FM");

    // News wakes the descriptor, so the key wait ends without polling.
    ASSERT_TRUE(rigctld.command("F 7025000"));
    ASSERT_TRUE(rigctld.command("M CW 500"));
    pollfd wake{radio.wakeDescriptor(), POLLIN, 0};
    EXPECT_EQ(::poll(&wake, 1, 3000), 1);
    EXPECT_TRUE(eventually(radio, 2, [](const RadioReading& r) {
        return r.frequencyHz == 7025000 && r.mode == "CW";
    }));

    // Requests are carried out in order on the radio's thread.
    const std::uint64_t speed = radio.request({RadioRequestKind::SetMorseSpeed, "", 28});
    const std::uint64_t ptt = radio.request({RadioRequestKind::SetPtt, "", 1});
    EXPECT_GT(ptt, speed);
    EXPECT_TRUE(eventually(radio, 3, [&](const RadioReading& r) { return r.requestsDone >= ptt; }));
    EXPECT_NE(radio.latest().failedRequest, ptt) << radio.latest().requestError;

    rigctld.stop();
    EXPECT_TRUE(eventually(radio, 3, [](const RadioReading& r) { return !r.connected; }));
    EXPECT_EQ(radio.latest().frequencyHz, 7025000);  // the last known one stays
    const std::uint64_t lost = radio.request({RadioRequestKind::SetPtt, "", 0});
    EXPECT_TRUE(
        eventually(radio, 3, [&](const RadioReading& r) { return r.requestsDone >= lost; }));
    EXPECT_EQ(radio.latest().failedRequest, lost);

    rigctld.start();
    EXPECT_TRUE(eventually(radio, 8, [](const RadioReading& r) { return r.connected; }));
}

TEST(HamlibRadio, AnAnswerNoRadioCanBeTunedToIsNoReading) {
    if (!radioSupportBuilt() || !Rigctld::available()) GTEST_SKIP() << "no hamlib or rigctld";
    Rigctld rigctld;
    ASSERT_TRUE(rigctld.command("F 7025000"));
    testing::RigctldRelay relay(rigctld.port());
    HamlibRadio radio({2, relay.address(), 0});
    radio.start();
    ASSERT_TRUE(eventually(
        radio, 5, [](const RadioReading& r) { return r.connected && r.frequencyHz == 7025000; }));
    struct Case {
        const char* answer;
        std::int64_t readAs;  // 0: no reading
    };
    const Case cases[] = {
        {"nan", 0},
        {"-nan", 0},
        {"inf", 0},
        {"-inf", 0},
        {"1e300", 0},
        {"-7025000", 0},
        {"0.4", 0},
        {"99999", 0},
        {"500000000001", 0},
        {"100000", 100000},
        {"14025000", 14025000},
        {"500000000000", 500000000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        relay.answerFrequencyWith(c.answer);
        if (c.readAs == 0) {
            // Shown as not answering (hamlib itself asks again a while after a 0), and the last
            // good frequency is what stays.
            EXPECT_TRUE(eventually(radio, 5, [](const RadioReading& r) { return !r.connected; }));
            EXPECT_EQ(radio.latest().frequencyHz, 7025000);
            // ... until it answers sensibly again, on the same connection, without the
            // pause a lost radio gets.
            relay.answerFrequencyWith("");
            EXPECT_TRUE(eventually(radio, 3, [](const RadioReading& r) { return r.connected; }));
        } else {
            EXPECT_TRUE(eventually(radio, 2, [&](const RadioReading& r) {
                return r.connected && r.frequencyHz == c.readAs;
            }));
            relay.answerFrequencyWith("");
            EXPECT_TRUE(eventually(radio, 2, [](const RadioReading& r) {
                return r.connected && r.frequencyHz == 7025000;
            }));
        }
    }
}

TEST(HamlibRadio, APortThatNeverAnswersCostsTheCallerNothing) {
    if (!radioSupportBuilt()) GTEST_SKIP() << "no hamlib";
    // Accepts connections (the kernel does) and never reads or answers.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    {
        HamlibRadio radio({2, "127.0.0.1:" + std::to_string(ntohs(address.sin_port)), 0});
        radio.start();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 50; ++i) {
            EXPECT_FALSE(radio.latest().connected);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // 50 readings while the radio's thread hangs in its call: none of them waited for it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    ::close(listener);
}

TEST(HamlibRadio, AnUnknownModelIsNoRadio) {
    if (!radioSupportBuilt()) GTEST_SKIP() << "no hamlib";
    HamlibRadio radio({999999, "", 0});
    radio.start();
    EXPECT_TRUE(eventually(radio, 3, [](const RadioReading& r) { return r.attempted; }));
    EXPECT_FALSE(radio.latest().connected);
}

}  // namespace
}  // namespace logvane
