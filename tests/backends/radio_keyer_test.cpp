// Morse keyed by the radio: the keyer against hamlib's dummy radio behind rigctld, and a
// radio that takes nothing.
#include "console/backends/radio_keyer.h"

#include <gtest/gtest.h>
#include <poll.h>

#include "console/backends/hamlib_radio.h"
#include "support/rigctld.h"
#include "support/scripted_radio.h"

namespace logvane {
namespace {

// Waits on the keyer's descriptor (and the radio's news) until the message has ended.
KeyerNews untilIdle(Keyer& keyer, Radio& radio) {
    KeyerNews all;
    for (int waited = 0; waited < 8000; waited += 20) {
        pollfd fds[2] = {{keyer.wakeDescriptor(), POLLIN, 0}, {radio.wakeDescriptor(), POLLIN, 0}};
        ::poll(fds, radio.wakeDescriptor() >= 0 ? 2 : 1, 20);
        KeyerNews news = keyer.takeNews();
        all.notes.insert(all.notes.end(), news.notes.begin(), news.notes.end());
        all.sending = news.sending;
        if (!news.sending) break;
    }
    return all;
}

TEST(RadioKeyer, TheDummyRadioTakesTheTextAndTheMessageEndsAfterItsMorseTime) {
    if (!radioSupportBuilt() || !testing::Rigctld::available()) GTEST_SKIP() << "no rigctld";
    testing::Rigctld rigctld;
    HamlibRadio radio({2, rigctld.address(), 0});
    radio.start();
    // Requests made before the radio answers fail, as they would at the station.
    for (int waited = 0; waited < 5000 && !radio.latest().connected; waited += 20) {
        pollfd p{radio.wakeDescriptor(), POLLIN, 0};
        ::poll(&p, 1, 20);
    }
    ASSERT_TRUE(radio.latest().connected);
    RadioKeyer keyer(radio);
    keyer.setSpeed(50);
    ASSERT_EQ(keyer.send({"TEST", "F2"}), std::nullopt);
    EXPECT_TRUE(keyer.takeNews().sending);
    KeyerNews news = untilIdle(keyer, radio);
    EXPECT_FALSE(news.sending);
    EXPECT_TRUE(news.notes.empty()) << news.notes.front();
}

TEST(RadioKeyer, RequestsGoInOrderAndARefusedTextEndsTheMessageWithANote) {
    testing::ManualClock clock;
    testing::ScriptedRadio radio(clock);
    RadioKeyer keyer(radio);
    keyer.setSpeed(30);
    ASSERT_EQ(keyer.send({"CQ SS K9OP", "F2"}), std::nullopt);
    ASSERT_EQ(keyer.send({"TU", "F6"}), std::nullopt);  // replaces the first
    keyer.abort();
    ASSERT_EQ(radio.requests.size(), 5u);
    EXPECT_EQ(radio.requests[0].kind, RadioRequestKind::SetMorseSpeed);
    EXPECT_EQ(radio.requests[0].value, 30);
    EXPECT_EQ(radio.requests[1].text, "CQ SS K9OP");
    EXPECT_EQ(radio.requests[2].kind, RadioRequestKind::StopMorse);
    EXPECT_EQ(radio.requests[3].text, "TU");
    EXPECT_EQ(radio.requests[4].kind, RadioRequestKind::StopMorse);
    EXPECT_FALSE(keyer.takeNews().sending);

    radio.failRequestsWith = "not connected";
    ASSERT_EQ(keyer.send({"TU", "F6"}), std::nullopt);
    KeyerNews news = keyer.takeNews();
    EXPECT_FALSE(news.sending);
    EXPECT_EQ(news.notes,
              (std::vector<std::string>{"keyer: the radio did not take the text: not connected"}));
    EXPECT_TRUE(keyer.takeNews().notes.empty());  // told once
}

}  // namespace
}  // namespace logvane
