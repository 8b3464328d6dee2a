// The cwdaemon keyer against a real daemon on the loopback, through a relay that records
// every datagram each side sends.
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
using namespace std::chrono_literals;

const std::string kEsc = "\x1b";

// Waits on the keyer's wake descriptor, as the terminal does, until its message has ended.
KeyerNews untilIdle(Keyer& keyer, int limitMs = 6000) {
    KeyerNews all;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{keyer.wakeDescriptor(), POLLIN, 0};
        ::poll(&p, 1, 50);
        KeyerNews news = keyer.takeNews();
        all.notes.insert(all.notes.end(), news.notes.begin(), news.notes.end());
        all.sending = news.sending;
        if (!news.sending) return all;
    }
    return all;
}

TEST(CwdaemonKeyer, SendsSpeedEchoRequestAndTextAndLearnsWhenTheMessageEnded) {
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
    // The echo request goes before the text it follows, as the daemon reads it.
    EXPECT_EQ(relay.sent(), (Datagrams{kEsc + "240", kEsc + "h1", "TEST"}));
    EXPECT_EQ(relay.answers(), (Datagrams{"h1\r\n"}));

    // Esc: the abort goes out at once and the keyer is idle at once.
    ASSERT_EQ(keyer.send({"PARIS PARIS PARIS", "F4"}), std::nullopt);
    std::this_thread::sleep_for(200ms);
    keyer.abort();
    EXPECT_FALSE(keyer.takeNews().sending);
    std::this_thread::sleep_for(300ms);
    // A message replacing another aborts it first.
    ASSERT_EQ(keyer.send({"CQ CQ CQ", "F2"}), std::nullopt);
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(keyer.send({"E", "F8"}), std::nullopt);
    news = untilIdle(keyer);
    EXPECT_FALSE(news.sending);
    EXPECT_TRUE(news.notes.empty());
    EXPECT_EQ(relay.sent(),
              (Datagrams{kEsc + "240", kEsc + "h1", "TEST", kEsc + "h2", "PARIS PARIS PARIS",
                         kEsc + "4", kEsc + "h3", "CQ CQ CQ", kEsc + "4", kEsc + "h4", "E"}));
    // Each abort is answered in place of the stopped message's echo.
    EXPECT_EQ(relay.answers(), (Datagrams{"h1\r\n", "break\r\n", "break\r\n", "h4\r\n"}));
}

TEST(CwdaemonKeyer, MessageKeysFasterThanMessagesEndEndOnTheEchoOfTheLast) {
    if (!haveCwdaemon()) GTEST_SKIP() << "cwdaemon is not installed";
    Daemon daemon;
    ASSERT_TRUE(daemon.ready());
    Relay relay(daemon.port());
    CwdaemonKeyer keyer(relay.address());
    keyer.setSpeed(50);
    // The daemon takes tens of milliseconds to carry out each abort; keys come faster.
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(keyer.send({i % 2 ? "CQ SS K9OP" : "K1ABC 5NN", "F2"}), std::nullopt);
        std::this_thread::sleep_for(std::chrono::milliseconds(i % 4));
    }
    ASSERT_EQ(keyer.send({"TU", "F6"}), std::nullopt);
    const auto pressed = std::chrono::steady_clock::now();
    KeyerNews news = untilIdle(keyer, 10000);
    EXPECT_FALSE(news.sending);
    EXPECT_TRUE(news.notes.empty());  // no false "no answer"
    // TU went out last, behind its echo request, and TX ended on that echo, within TU's own
    // time and the aborts before it rather than at the limit.
    const Datagrams sent = relay.sent();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent.back(), "TU");
    const std::string request = sent[sent.size() - 2];
    ASSERT_EQ(request.substr(0, 2), kEsc + "h");
    std::this_thread::sleep_for(100ms);
    ASSERT_FALSE(relay.answers().empty());
    EXPECT_EQ(relay.answers().back(), request.substr(1) + "\r\n");
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 3s);
}

TEST(CwdaemonKeyer, SendsOnlyWhatTheDaemonKeysAsMorseAndLongTextsInPiecesItTakesWhole) {
    if (!haveCwdaemon()) GTEST_SKIP() << "cwdaemon is not installed";
    Daemon daemon;
    ASSERT_TRUE(daemon.ready());
    Relay relay(daemon.port());
    CwdaemonKeyer keyer(relay.address());
    // The daemon's speed steps, gap stretch, echo mark, and the two signs it keys as others.
    for (char c : std::string("+-~^*!\x1b\t")) EXPECT_FALSE(keyer.keys(c)) << c;
    for (char c : std::string("AZ09 ?/=.,()&@")) EXPECT_TRUE(keyer.keys(c)) << c;
    ASSERT_EQ(keyer.send({"5NN++++ TU--", "F6"}), std::nullopt);
    EXPECT_TRUE(untilIdle(keyer).notes.empty());
    EXPECT_EQ(relay.sent(), (Datagrams{kEsc + "h1", "5NN TU"}));

    std::string text;
    for (int i = 0; i < 60; ++i) text += "K9OP ";
    ASSERT_EQ(keyer.send({text, "F2"}), std::nullopt);
    std::this_thread::sleep_for(300ms);
    keyer.abort();
    std::this_thread::sleep_for(100ms);
    Datagrams sent = relay.sent();
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[2], text.substr(0, 255));  // cut after the blank that fits
    EXPECT_EQ(sent[3], kEsc + "h2");          // the echo follows the last piece
    EXPECT_EQ(sent[4], text.substr(255));
    // A word longer than a datagram is cut where the datagram ends.
    const std::string word(600, 'E');
    EXPECT_EQ(
        cwdaemonPieces(word),
        (std::vector<std::string>{word.substr(0, 256), word.substr(256, 256), word.substr(512)}));
    EXPECT_EQ(cwdaemonPieces("TU"), (std::vector<std::string>{"TU"}));
}

TEST(CwdaemonKeyer, WithNothingListeningTheRefusalEndsTheMessageAtOnce) {
    const std::string address = "127.0.0.1:" + std::to_string(freePort());
    CwdaemonKeyer keyer(address);
    keyer.setSpeed(10);
    // 25 s of Morse at 10 words per minute.
    const auto pressed = std::chrono::steady_clock::now();
    ASSERT_EQ(keyer.send({"CQ SS K9OP K9OP SS CQ SS K9OP K9OP SS", "F2"}), std::nullopt);
    // The refusal may come back before the first look at the news, or after it.
    KeyerNews news = keyer.takeNews();
    if (news.sending) {
        const KeyerNews rest = untilIdle(keyer, 1000);
        news.sending = rest.sending;
        news.notes.insert(news.notes.end(), rest.notes.begin(), rest.notes.end());
    }
    EXPECT_FALSE(news.sending);
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 1s);
    EXPECT_EQ(news.notes, (std::vector<std::string>{"keyer: no answer from " + address}));
}

// A daemon behind on its work answers earlier messages late: while it still answers, the
// message awaited is not called unanswered; one that falls silent is.
TEST(CwdaemonKeyer, LateAnswersOfADaemonBehindKeepTheMessageWaitingAndSilenceEndsIt) {
    const int daemon = testing::boundUdp();
    ASSERT_GE(daemon, 0);
    const std::string address = "127.0.0.1:" + std::to_string(testing::portOf(daemon));
    CwdaemonKeyer keyer(address);
    keyer.setSpeed(60);
    ASSERT_EQ(keyer.send({"E", "F2"}), std::nullopt);
    sockaddr_in from{};
    socklen_t size = sizeof from;
    char buffer[512];
    std::string echo;  // the request, "h1"
    while (echo.empty()) {
        pollfd p{daemon, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 2000), 1);
        const ssize_t n =
            ::recvfrom(daemon, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
        ASSERT_GT(n, 0);
        if (buffer[0] == '\x1b' && n > 1 && buffer[1] == 'h') echo.assign(buffer + 1, n - 1);
    }
    auto answer = [&](const std::string& text) {
        ::sendto(daemon, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
    };
    // Four seconds of answers to older messages, twice the grace after "E", then its echo.
    KeyerNews news;
    for (int i = 0; i < 4; ++i) {
        std::this_thread::sleep_for(1s);
        answer("break\r\n");
        news = keyer.takeNews();
        EXPECT_TRUE(news.sending) << i;
        EXPECT_TRUE(news.notes.empty()) << i;
    }
    answer(echo + "\r\n");
    news = untilIdle(keyer, 1000);
    EXPECT_FALSE(news.sending);
    EXPECT_TRUE(news.notes.empty());

    ASSERT_EQ(keyer.send({"E", "F2"}), std::nullopt);
    news = untilIdle(keyer, 6000);
    EXPECT_FALSE(news.sending);
    EXPECT_EQ(news.notes, (std::vector<std::string>{"keyer: no answer from " + address}));
    ::close(daemon);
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
