/*
 * Loads voice recordings whole into memory and plays them on a keyer thread. The constructor reads
 * the files, throwing at the first it cannot use, then test-opens the device and starts the thread
 * last, so that run finds recordings_ complete and can read it without a lock. run takes commands,
 * switches push-to-talk around play, and carries on with the command that cut play short. Without
 * libsndfile no recording can be loaded; without ALSA refusal turns messages down.
 */
#include "console/backends/voice_keyer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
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

// Why a thing that is not a regular file cannot be a recording.
std::string notRegular(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a FIFO (named pipe), not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
    return "is not a regular file";
}

#ifdef LOGVANE_HAVE_SNDFILE
std::string minutesAndSeconds(double seconds) {
    // Rounded up, so a length just over the limit never reads as the limit itself: 300.2 s becomes
    // 301, shown as 5 min 1 s.
    const auto whole = static_cast<long long>(std::ceil(seconds));
    return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
}
#endif

VoiceKeyer::Recording readRecording(const std::string& key, const std::string& path) {
    auto refuse = [&](const std::string& why) {
        throw std::runtime_error("cannot read the voice message for " + key + ", " + path + ": " +
                                 why);
    };
    // Looked at before it is opened: opening a FIFO would wait for a writer for ever.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) refuse(std::strerror(errno));
    if (!S_ISREG(status.st_mode)) refuse(notRegular(status.st_mode));
    // The path may name something else by now: O_NONBLOCK keeps a FIFO from holding up the open,
    // O_NOCTTY keeps a terminal from becoming the controlling one, and fstat checks what was
    // really opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) refuse(std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &status) != 0) refuse(std::strerror(errno));
    if (!S_ISREG(status.st_mode)) refuse(notRegular(status.st_mode));

    VoiceKeyer::Recording r;
#ifdef LOGVANE_HAVE_SNDFILE
    SF_INFO info{};
    // SF_FALSE leaves the descriptor to Closer. soundCloser is declared later and so destroyed
    // first, while the descriptor is still open.
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
    if (!file) refuse(sf_strerror(nullptr));
    struct SoundCloser {
        SNDFILE* file;
        ~SoundCloser() { sf_close(file); }
    } soundCloser{file};
    if (info.samplerate <= 0 || info.channels <= 0 || info.frames <= 0) refuse("no sound in it");
    // Judged by the header before any sound is read: a recording of hours is no message, and
    // reading it whole would take seconds and gigabytes.
    const auto longest = static_cast<sf_count_t>(info.samplerate) * VoiceKeyer::kLongestSeconds;
    const auto tooLong = [&](double seconds) {
        refuse("is " + minutesAndSeconds(seconds) + " of sound; a voice message is at most " +
               std::to_string(VoiceKeyer::kLongestSeconds / 60) + " minutes");
    };
    if (info.frames > longest) tooLong(static_cast<double>(info.frames) / info.samplerate);
    r.rate = info.samplerate;
    r.channels = info.channels;
    const auto channels = static_cast<std::size_t>(info.channels);
    // In pieces, and never past the bound, whatever the header said.
    std::vector<short> piece(8192 * channels);
    sf_count_t frames = 0;
    for (;;) {
        const sf_count_t got = sf_readf_short(file, piece.data(), 8192);
        if (got <= 0) break;
        frames += got;
        // Checked before the piece is stored, so samples never passes the limit. The true length
        // is unknown here, so the message says 301 s, 5 min 1 s.
        if (frames > longest) tooLong(VoiceKeyer::kLongestSeconds + 1.0);
        r.samples.insert(r.samples.end(), piece.begin(),
                         piece.begin() + static_cast<std::ptrdiff_t>(got) *
                                             static_cast<std::ptrdiff_t>(channels));
    }
    if (r.samples.empty()) refuse("no sound in it");
#else
    refuse("this build has no libsndfile");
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
    // Only a trial, closed again so that the device is not held between messages; non-blocking, so
    // that a busy device gives an error instead of stalling start-up.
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

// The thread must stop here: run uses recordings_ and ptt_, which are destroyed before the base
// class destructor runs.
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
        if (!next) next = waitFor(std::chrono::milliseconds(-1)).command;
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
        // A message cut short is not reported as ended; its follow-up command is handled next,
        // with push-to-talk already released.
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
    // The 1 allows resampling when the device lacks the recording's rate; 100000 is the latency in
    // microseconds, a tenth of a second.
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
            // Drop discards the sound already buffered, where drain would play it out.
            snd_pcm_drop(pcm);
            snd_pcm_close(pcm);
            return waitFor(std::chrono::milliseconds(0)).command;
        }
        const std::size_t count = std::min(piece, frames - done);
        snd_pcm_sframes_t n = snd_pcm_writei(
            pcm, recording.samples.data() + done * static_cast<std::size_t>(recording.channels),
            count);
        if (n < 0) {
            // After a recovered underrun, for instance, done has not moved, so the same piece is
            // written again.
            if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) break;
            continue;
        }
        // A write may take fewer frames than offered. done counts frames, not samples: in stereo,
        // frame 100 starts at sample 200.
        done += static_cast<std::size_t>(n);
    }
    // Waits for the buffered sound to finish, so that run does not release push-to-talk before the
    // message's end.
    snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
#else
    (void)recording;
#endif
    return std::nullopt;
}

}  // namespace logvane
