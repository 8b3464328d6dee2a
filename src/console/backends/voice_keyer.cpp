#include "console/backends/voice_keyer.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#ifdef LOGVANE_HAVE_SNDFILE
#include <sndfile.h>
#endif
#ifdef LOGVANE_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace logvane {
namespace {

VoiceKeyer::Recording readRecording(const std::string& key, const std::string& path) {
    VoiceKeyer::Recording r;
#ifdef LOGVANE_HAVE_SNDFILE
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        throw std::runtime_error("cannot read the voice message for " + key + ", " + path + ": " +
                                 sf_strerror(nullptr));
    r.rate = info.samplerate;
    r.channels = info.channels;
    r.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    sf_count_t got = sf_readf_short(file, r.samples.data(), info.frames);
    sf_close(file);
    r.samples.resize(static_cast<std::size_t>(got * info.channels));
    if (r.rate <= 0 || r.channels <= 0 || r.samples.empty())
        throw std::runtime_error("cannot read the voice message for " + key + ", " + path +
                                 ": no sound in it");
#else
    throw std::runtime_error("cannot read the voice message for " + key + ", " + path +
                             ": this build has no libsndfile");
#endif
    return r;
}

#ifdef LOGVANE_HAVE_ALSA
// ALSA reports trouble on stderr, which would land in the middle of the screen.
extern "C" void quietVoiceAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

}  // namespace

VoiceKeyer::VoiceKeyer(const std::map<std::string, std::string>& recordings, std::string device,
                       std::function<void(bool)> ptt)
    : device_(std::move(device)), ptt_(std::move(ptt)) {
    for (const auto& [key, path] : recordings) recordings_[key] = readRecording(key, path);
#ifdef LOGVANE_HAVE_ALSA
    snd_lib_error_set_handler(quietVoiceAlsa);
    snd_pcm_t* pcm = nullptr;
    int rc = snd_pcm_open(&pcm, device_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (rc < 0)
        deviceProblem_ = snd_strerror(rc);
    else
        snd_pcm_close(pcm);
#else
    deviceProblem_ = "this build has no ALSA";
#endif
    startThread();
}

VoiceKeyer::~VoiceKeyer() { stopThread(); }

std::optional<std::string> VoiceKeyer::refusal(const Transmission& message) {
    if (!deviceProblem_.empty())
        return "voice: no sound device " + device_ + " (" + deviceProblem_ + ")";
    if (!recordings_.count(message.keyName)) return "voice: no recording for " + message.keyName;
    return std::nullopt;
}

void VoiceKeyer::run() {
    std::optional<Command> next;
    for (;;) {
        if (!next) next = waitFor(-1).command;
        if (!next) continue;
        Command c = std::move(*next);
        next.reset();
        if (c.kind == Command::Stop) return;
        if (c.kind != Command::Send) continue;
        auto found = recordings_.find(c.message.keyName);
        if (found == recordings_.end()) continue;
        if (ptt_) ptt_(true);
        next = play(found->second);
        if (ptt_) ptt_(false);
        if (!next) ended();
    }
}

std::optional<ThreadedKeyer::Command> VoiceKeyer::play(const Recording& recording) {
#ifdef LOGVANE_HAVE_ALSA
    snd_pcm_t* pcm = nullptr;
    int rc = snd_pcm_open(&pcm, device_.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (rc < 0) {
        note("voice: cannot open " + device_ + ": " + snd_strerror(rc));
        return std::nullopt;
    }
    rc = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                            static_cast<unsigned>(recording.channels),
                            static_cast<unsigned>(recording.rate), 1, 100000);
    if (rc < 0) {
        note("voice: " + device_ + " cannot play the recording: " + snd_strerror(rc));
        snd_pcm_close(pcm);
        return std::nullopt;
    }
    // Written in pieces of a fiftieth of a second, so that an abort is heard at once.
    const std::size_t piece = static_cast<std::size_t>(recording.rate / 50 + 1);
    const std::size_t frames =
        recording.samples.size() / static_cast<std::size_t>(recording.channels);
    std::size_t done = 0;
    while (done < frames) {
        if (commandWaiting()) {
            snd_pcm_drop(pcm);
            snd_pcm_close(pcm);
            return waitFor(0).command;
        }
        const std::size_t count = std::min(piece, frames - done);
        snd_pcm_sframes_t n = snd_pcm_writei(
            pcm, recording.samples.data() + done * static_cast<std::size_t>(recording.channels),
            count);
        if (n < 0) {
            if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) break;
            continue;
        }
        done += static_cast<std::size_t>(n);
    }
    snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
#else
    (void)recording;
#endif
    return std::nullopt;
}

}  // namespace logvane
