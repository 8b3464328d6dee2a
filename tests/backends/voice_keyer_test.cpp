// Voice messages: WAV files made here, played through ALSA's null device.
#include "console/backends/voice_keyer.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "support/test_platform.h"

namespace logvane {
namespace {

// A 16-bit mono WAV of a 600 Hz tone.
void writeWav(const std::string& path, int rate, double seconds) {
    const auto frames = static_cast<std::uint32_t>(rate * seconds);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    u32(36 + frames * 2);
    out << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out << "data";
    u32(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.47))));
}

KeyerNews untilIdle(Keyer& keyer) {
    KeyerNews all;
    for (int waited = 0; waited < 5000; waited += 20) {
        pollfd p{keyer.wakeDescriptor(), POLLIN, 0};
        ::poll(&p, 1, 20);
        KeyerNews news = keyer.takeNews();
        all.notes.insert(all.notes.end(), news.notes.begin(), news.notes.end());
        all.sending = news.sending;
        if (!news.sending) break;
    }
    return all;
}

TEST(VoiceKeyer, PlaysTheKeysRecordingWithPushToTalkAround) {
    testing::TempDir dir;
    writeWav("cq.wav", 8000, 0.3);
    std::vector<bool> ptt;
    VoiceKeyer keyer({{"F2", "cq.wav"}}, "null", [&](bool on) { ptt.push_back(on); });
    if (!keyer.deviceProblem().empty())
        GTEST_SKIP() << "ALSA's null device cannot be opened: " << keyer.deviceProblem();
    ASSERT_EQ(keyer.send({"", "F2"}), std::nullopt);
    KeyerNews news = untilIdle(keyer);
    EXPECT_FALSE(news.sending);
    EXPECT_TRUE(news.notes.empty()) << news.notes.front();
    EXPECT_EQ(ptt, (std::vector<bool>{true, false}));
    EXPECT_EQ(keyer.send({"", "F4"}), "voice: no recording for F4");
}

TEST(VoiceKeyer, AbortStopsTheRecordingAndTheKeyerTakesTheNext) {
    testing::TempDir dir;
    writeWav("long.wav", 8000, 20);
    VoiceKeyer keyer({{"F2", "long.wav"}}, "null");
    if (!keyer.deviceProblem().empty()) GTEST_SKIP() << keyer.deviceProblem();
    ASSERT_EQ(keyer.send({"", "F2"}), std::nullopt);
    keyer.abort();
    EXPECT_FALSE(keyer.takeNews().sending);
    // The null device may play faster than time: the next message ends, with no note.
    ASSERT_EQ(keyer.send({"", "F2"}), std::nullopt);
    KeyerNews news = untilIdle(keyer);
    EXPECT_FALSE(news.sending);
    EXPECT_TRUE(news.notes.empty());
    ASSERT_EQ(keyer.send({"", "F2"}), std::nullopt);
}  // the destructor stops the thread, mid-recording if it is still playing

TEST(VoiceKeyer, WithoutASoundDeviceEveryMessageIsRefused) {
    testing::TempDir dir;
    writeWav("cq.wav", 8000, 0.1);
    VoiceKeyer keyer({{"F2", "cq.wav"}}, "hw:97,0");
    EXPECT_FALSE(keyer.deviceProblem().empty());
    std::optional<std::string> refusal = keyer.send({"", "F2"});
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->rfind("voice: no sound device hw:97,0", 0), 0u) << *refusal;
    EXPECT_FALSE(keyer.takeNews().sending);
}

TEST(VoiceKeyer, AFileThatCannotBeReadIsNamedAtTheStart) {
    testing::TempDir dir;
    dir.write("bad.wav", "RIFF nonsense");
    for (const char* file : {"bad.wav", "missing.wav"}) {
        try {
            VoiceKeyer keyer({{"Shift-F3", file}}, "null");
            FAIL() << file << " accepted";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(std::string("Shift-F3, ") + file), std::string::npos) << what;
        }
    }
}

TEST(VoiceKeyer, AFifoOrARecordingOfMoreThanFiveMinutesIsRefusedAtTheStart) {
    testing::TempDir dir;
    ASSERT_EQ(::mkfifo("fifo.wav", 0600), 0);
    writeWav("five.wav", 8000, VoiceKeyer::kLongestSeconds);
    writeWav("longer.wav", 8000, VoiceKeyer::kLongestSeconds + 0.01);
    // Opening the FIFO would wait for a writer: the test would hang there, not fail.
    alarm(20);
    const struct {
        const char* file;
        const char* reason;  // empty: taken
    } cases[] = {
        {"fifo.wav", "fifo.wav: is a FIFO (named pipe), not a regular file"},
        {".", ".: is a folder, not a file"},
        {"five.wav", ""},
        {"longer.wav", "longer.wav: is 5 min 1 s of sound; a voice message is at most 5 minutes"},
    };
    for (const auto& c : cases) {
        try {
            VoiceKeyer keyer({{"F2", c.file}}, "null");
            EXPECT_EQ(std::string(c.reason), "") << c.file << " taken";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), "cannot read the voice message for F2, " + std::string(c.reason));
        }
    }
    alarm(0);
}

}  // namespace
}  // namespace logvane
