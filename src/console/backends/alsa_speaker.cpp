/*
 * Turns notes into 16-bit mono samples and plays them through an ALSA handle held from
 * construction to destruction. A null handle is the sign that there is no device, and sound
 * requests then ring the terminal bell. Playing blocks the caller until the notes have sounded.
 */
#include "console/backends/alsa_speaker.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#ifdef LOGVANE_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace logvane {
namespace {

constexpr unsigned kRate = 44100;
// About 9830, well inside the 16-bit range, so the cast of a sample cannot overflow.
constexpr double kAmplitude = 0.3 * 32767;
constexpr Note kBeep{800, 250, 0};

#ifdef LOGVANE_HAVE_ALSA
// ALSA reports trouble on stderr, which would land in the middle of the screen.
extern "C" void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

}  // namespace

struct AlsaSpeaker::Device {
#ifdef LOGVANE_HAVE_ALSA
    snd_pcm_t* pcm = nullptr;
#endif
};

AlsaSpeaker::AlsaSpeaker(Terminal& bell, Wave wave)
    : bell_(bell), wave_(wave), device_(std::make_unique<Device>()) {
#ifdef LOGVANE_HAVE_ALSA
    // Set before the device is opened, since a failed open is itself reported through this
    // handler.
    snd_lib_error_set_handler(quietAlsa);
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return;
    // Half a tenth of a second of latency keeps tones on time without underruns.
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1,
                           50000) < 0) {
        // The handle is stored only once fully set up, so a half-configured device counts as none.
        snd_pcm_close(pcm);
        return;
    }
    device_->pcm = pcm;
#endif
}

AlsaSpeaker::~AlsaSpeaker() {
#ifdef LOGVANE_HAVE_ALSA
    if (device_->pcm != nullptr) snd_pcm_close(device_->pcm);
#endif
}

bool AlsaSpeaker::hasDevice() const {
#ifdef LOGVANE_HAVE_ALSA
    return device_->pcm != nullptr;
#else
    return false;
#endif
}

void AlsaSpeaker::play(std::string_view toneString, const std::vector<Note>& notes) {
    (void)toneString;
    if (notes.empty()) return;
    if (!hasDevice()) {
        bell_.bell();
        return;
    }
#ifdef LOGVANE_HAVE_ALSA
    std::vector<std::int16_t> samples;
    for (const Note& note : notes) {
        // A 250 ms note gives 250 * 44100 / 1000 = 11025 samples; fractions are cut off.
        auto sounding = static_cast<std::size_t>(note.soundMs * kRate / 1000.0);
        auto silent = static_cast<std::size_t>(note.silentMs * kRate / 1000.0);
        for (std::size_t i = 0; i < sounding; ++i) {
            // The position within the cycle, from 0 up to 1. At 800 Hz a cycle lasts 55.125
            // samples, and a square wave is high for its first half.
            double phase = std::fmod(note.frequencyHz * static_cast<double>(i) / kRate, 1.0);
            double value = wave_ == Wave::Sine ? std::sin(2 * std::numbers::pi * phase)
                                               : (phase < 0.5 ? 1.0 : -1.0);
            samples.push_back(static_cast<std::int16_t>(value * kAmplitude));
        }
        samples.insert(samples.end(), silent, 0);
    }
    snd_pcm_t* pcm = device_->pcm;
    std::size_t done = 0;
    while (done < samples.size()) {
        // With one channel a frame is one sample, so the count returned can be added to `done`
        // directly; a write may take fewer than offered.
        snd_pcm_sframes_t n = snd_pcm_writei(pcm, samples.data() + done, samples.size() - done);
        if (n < 0) {
            // An underrun or a suspended device: recover once, and give up on these notes if
            // that fails rather than block the operator.
            if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) break;
            // `done` has not moved, so the same samples are offered again.
            continue;
        }
        done += static_cast<std::size_t>(n);
    }
    // Drain waits for the queued sound and leaves the stream stopped; without the prepare after it
    // the next write would fail.
    snd_pcm_drain(pcm);
    snd_pcm_prepare(pcm);
#endif
}

void AlsaSpeaker::beep() {
    if (!hasDevice()) {
        bell_.bell();
        return;
    }
    play("", {kBeep});
}

}  // namespace logvane
