/*
 * Hands texts and speeds to the radio as requests and estimates when each text ends. send() keeps
 * the request's ticket; takeNews() compares it with the radio's latest reading, starts the Morse
 * time once that request is done, and clears sending_ when the time is over. That happens only
 * inside takeNews(), so it must be called again after the timer fires.
 */
#include "console/backends/radio_keyer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "console/morse.h"

namespace logvane {
namespace {

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

RadioKeyer::RadioKeyer(Radio& radio)
    : radio_(radio), timer_(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {}

RadioKeyer::~RadioKeyer() {
    if (timer_ >= 0) ::close(timer_);
}

void RadioKeyer::armTimer(std::chrono::milliseconds in) {
    std::int64_t inMs = in.count();
    if (timer_ < 0) return;
    itimerspec due{};
    // A zero it_value would disarm the timer, so the shortest wait is 1 ms; 2500 ms becomes 2 s
    // and 500000000 ns.
    inMs = std::max<std::int64_t>(1, inMs);
    due.it_value.tv_sec = inMs / 1000;
    due.it_value.tv_nsec = (inMs % 1000) * 1000000;
    ::timerfd_settime(timer_, 0, &due, nullptr);
}

std::optional<std::string> RadioKeyer::send(const Transmission& message) {
    if (sending_) radio_.request({RadioRequestKind::StopMorse, {}, 0});
    ticket_ = radio_.request({RadioRequestKind::SendMorse, message.text, 0});
    sending_ = true;
    textMs_ = morseMs(message.text, wpm_);
    // A timer left from an earlier message may still fire, but it ends nothing while this is -1.
    endsAtMs_ = -1;
    return std::nullopt;
}

void RadioKeyer::abort() {
    if (!sending_) return;
    radio_.request({RadioRequestKind::StopMorse, {}, 0});
    sending_ = false;
}

void RadioKeyer::setSpeed(int wpm) {
    wpm_ = wpm;
    speedTicket_ = radio_.request({RadioRequestKind::SetMorseSpeed, {}, wpm});
}

KeyerNews RadioKeyer::takeNews() {
    // Reading clears the expiry, or the descriptor would stay readable; being non-blocking, it
    // returns at once when nothing has expired.
    if (timer_ >= 0) {
        std::uint64_t expirations = 0;
        [[maybe_unused]] ssize_t n = ::read(timer_, &expirations, sizeof expirations);
    }
    KeyerNews news;
    const RadioReading reading = radio_.latest();
    const bool failed = reading.failedRequest != 0 && reading.failedRequest != toldFailed_;
    if (failed && (reading.failedRequest == ticket_ || reading.failedRequest == speedTicket_)) {
        toldFailed_ = reading.failedRequest;
        news.notes.push_back(
            "keyer: the radio did not take " +
            std::string(reading.failedRequest == ticket_ ? "the text" : "the speed") + ": " +
            reading.requestError);
        // A refused speed leaves the text going out.
        if (reading.failedRequest == ticket_) sending_ = false;
    }
    if (sending_ && endsAtMs_ < 0 && reading.requestsDone >= ticket_) {
        endsAtMs_ = nowMs() + textMs_;
        armTimer(std::chrono::milliseconds(textMs_));
    }
    if (sending_ && endsAtMs_ >= 0 && nowMs() >= endsAtMs_) sending_ = false;
    news.sending = sending_;
    return news;
}

}  // namespace logvane
