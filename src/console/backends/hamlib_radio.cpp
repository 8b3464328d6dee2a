#include "console/backends/hamlib_radio.h"

#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdarg>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#ifdef LOGVANE_HAVE_HAMLIB
#include <hamlib/rig.h>

#include "console/backends/lazy_library.h"
#endif

namespace logvane {
namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr auto kPollPeriod = std::chrono::milliseconds(200);
constexpr auto kReconnectPeriod = std::chrono::seconds(5);
// A radio silent for longer than this counts as gone, even while a call still hangs.
constexpr auto kAnswerLimit = std::chrono::seconds(3);

}  // namespace

struct HamlibRadio::Shared {
    Settings settings;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    RadioReading reading;   // `connected` is worked out in latest() from lastAnswer
    bool answered = false;  // since the last failure
    SteadyClock::time_point lastAnswer;
    std::deque<std::pair<std::uint64_t, RadioRequest>> requests;
    std::uint64_t nextTicket = 1;
    int eventFd = -1;
    std::thread thread;

    void signalNews() {
        const std::uint64_t one = 1;
        if (eventFd >= 0) (void)!::write(eventFd, &one, sizeof one);
    }
    void run();
};

#ifdef LOGVANE_HAVE_HAMLIB
namespace {

// What a radio can be tuned to; an answer outside (or no number at all) is garbled, not a
// frequency, and must never reach the log's files.
constexpr double kLowestHz = 100e3, kHighestHz = 500e9;

bool tunable(double hz) { return std::isfinite(hz) && hz >= kLowestHz && hz <= kHighestHz; }

// hamlib's own reports would land on the operator's screen.
int quietDebug(enum rig_debug_level_e, rig_ptr_t, const char*, va_list) { return 0; }

void setConf(RIG* rig, const char* name, const std::string& value) {
    const token_t token = rig_token_lookup(rig, name);
    if (token != RIG_CONF_END) rig_set_conf(rig, token, value.c_str());
}

// Opens the radio; nullptr and the reason when it cannot.
RIG* openRig(const HamlibRadio::Settings& settings, std::string& reason) {
    // hamlib is opened at the first radio's first call; without it there is no radio to open.
    if (!hamlibLibrary().open()) {
        reason = hamlibLibrary().problem();
        return nullptr;
    }
    RIG* rig = rig_init(settings.model);
    if (!rig) {
        reason = "hamlib knows no radio model " + std::to_string(settings.model);
        return nullptr;
    }
    if (!settings.port.empty()) setConf(rig, "rig_pathname", settings.port);
    if (settings.speed > 0) setConf(rig, "serial_speed", std::to_string(settings.speed));
    if (settings.model == 2) {
        // A rigctld answers at once; a short timeout keeps a silent one from holding the
        // thread (and the program's end) for long.
        setConf(rig, "timeout", "1000");
        setConf(rig, "retry", "0");
    }
    const int rc = rig_open(rig);
    if (rc != RIG_OK) {
        reason = rigerror(rc);
        rig_cleanup(rig);
        return nullptr;
    }
    // Every reading asks the radio: a cached answer would hide a radio that has gone.
    rig_set_cache_timeout_ms(rig, HAMLIB_CACHE_ALL, 0);
    return rig;
}

void closeRig(RIG*& rig) {
    if (!rig) return;
    rig_close(rig);
    rig_cleanup(rig);
    rig = nullptr;
}

int carryOut(RIG* rig, const RadioRequest& request) {
    switch (request.kind) {
        case RadioRequestKind::SendMorse:
            return rig_send_morse(rig, RIG_VFO_CURR, request.text.c_str());
        case RadioRequestKind::StopMorse:
            return rig_stop_morse(rig, RIG_VFO_CURR);
        case RadioRequestKind::SetPtt:
            return rig_set_ptt(rig, RIG_VFO_CURR, request.value ? RIG_PTT_ON : RIG_PTT_OFF);
        case RadioRequestKind::SetMorseSpeed: {
            value_t value;
            value.i = request.value;
            return rig_set_level(rig, RIG_VFO_CURR, RIG_LEVEL_KEYSPD, value);
        }
    }
    return -RIG_EINVAL;
}

}  // namespace

void HamlibRadio::Shared::run() {
    RIG* rig = nullptr;
    bool down = true;  // no answer since the radio was opened
    std::unique_lock<std::mutex> lock(mutex);
    SteadyClock::time_point nextOpen = SteadyClock::now();
    while (!stopping) {
        if (!rig && SteadyClock::now() >= nextOpen) {
            std::string reason;
            lock.unlock();
            rig = openRig(settings, reason);
            lock.lock();
            if (!rig) {
                down = true;
                nextOpen = SteadyClock::now() + kReconnectPeriod;
                reading.attempted = true;
                signalNews();
            }
        }
        // Requests, in order; without a radio they fail at once.
        while (!requests.empty() && !stopping) {
            auto [ticket, request] = std::move(requests.front());
            requests.pop_front();
            int rc = -RIG_EIO;
            if (rig) {
                lock.unlock();
                rc = carryOut(rig, request);
                lock.lock();
            }
            reading.requestsDone = ticket;
            if (rc != RIG_OK) {
                reading.failedRequest = ticket;
                reading.requestError = rig ? rigerror(rc) : "no radio";
            }
            signalNews();
        }
        if (rig) {
            freq_t frequency = 0;
            rmode_t mode = RIG_MODE_NONE;
            pbwidth_t width = 0;
            lock.unlock();
            int rc = rig_get_freq(rig, RIG_VFO_CURR, &frequency);
            const bool haveMode =
                rc == RIG_OK && rig_get_mode(rig, RIG_VFO_CURR, &mode, &width) == RIG_OK;
            if (rc != RIG_OK) closeRig(rig);
            lock.lock();
            reading.attempted = true;
            if (rc == RIG_OK && !tunable(frequency)) {
                // The radio talks but says nothing usable: no reading for this poll, and the
                // next poll asks again on the same connection.
                if (!down) signalNews();
                down = true;
                answered = false;
            } else if (rc == RIG_OK) {
                answered = true;
                lastAnswer = SteadyClock::now();
                const RadioReading before = reading;
                reading.frequencyHz = static_cast<std::int64_t>(frequency + 0.5);
                if (haveMode) reading.mode = mode == RIG_MODE_NONE ? "" : rig_strrmode(mode);
                if (down || !(before == reading)) signalNews();
                down = false;
            } else {
                down = true;
                answered = false;  // a failed read is news at once, not after the silence
                nextOpen = SteadyClock::now() + kReconnectPeriod;
                signalNews();
            }
        }
        const auto until = rig ? SteadyClock::now() + kPollPeriod : nextOpen;
        wake.wait_until(lock, until, [this] { return stopping || !requests.empty(); });
    }
    lock.unlock();
    closeRig(rig);
}

bool radioSupportBuilt() { return true; }

#else

void HamlibRadio::Shared::run() {
    std::unique_lock<std::mutex> lock(mutex);
    reading.attempted = true;
    while (!stopping) {
        while (!requests.empty()) {
            reading.requestsDone = reading.failedRequest = requests.front().first;
            reading.requestError = "this build has no radio support";
            requests.pop_front();
        }
        wake.wait(lock, [this] { return stopping || !requests.empty(); });
    }
}

bool radioSupportBuilt() { return false; }

#endif

HamlibRadio::HamlibRadio(Settings settings) : shared_(std::make_unique<Shared>()) {
    shared_->settings = std::move(settings);
    shared_->eventFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
#ifdef LOGVANE_HAVE_HAMLIB
    rig_set_debug(RIG_DEBUG_NONE);
    rig_set_debug_callback(quietDebug, nullptr);
#endif
}

void HamlibRadio::start() {
    if (shared_->thread.joinable()) return;
    // The thread takes no signals: the terminal's handlers belong to the program's thread, and
    // a write to a vanished rigctld must give EPIPE, not end the program.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    shared_->thread = std::thread([shared = shared_.get()] { shared->run(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

HamlibRadio::~HamlibRadio() {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->wake.notify_all();
    if (shared_->thread.joinable()) shared_->thread.join();
    if (shared_->eventFd >= 0) ::close(shared_->eventFd);
}

RadioReading HamlibRadio::latest() {
    std::uint64_t drained;
    if (shared_->eventFd >= 0) (void)!::read(shared_->eventFd, &drained, sizeof drained);
    std::lock_guard<std::mutex> lock(shared_->mutex);
    RadioReading reading = shared_->reading;
    reading.connected =
        shared_->answered && SteadyClock::now() - shared_->lastAnswer <= kAnswerLimit;
    return reading;
}

std::uint64_t HamlibRadio::request(RadioRequest request) {
    std::uint64_t ticket;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        ticket = shared_->nextTicket++;
        if (request.kind == RadioRequestKind::StopMorse)
            std::erase_if(shared_->requests, [](const auto& queued) {
                return queued.second.kind == RadioRequestKind::SendMorse;
            });
        shared_->requests.emplace_back(ticket, std::move(request));
    }
    shared_->wake.notify_all();
    return ticket;
}

int HamlibRadio::wakeDescriptor() { return shared_->eventFd; }

}  // namespace logvane
