#pragma once
// Morse keyed by the radio itself: texts, the speed and the abort go to the radio's own
// thread as requests. The radio says when a text has been handed over, not when it has been
// keyed, so a message counts as going out until its Morse time after the hand-over.

#include <chrono>
#include <cstdint>
#include <string>

#include "console/keyer.h"
#include "console/radio.h"

namespace logvane {

class RadioKeyer : public Keyer {
  public:
    explicit RadioKeyer(Radio& radio);
    ~RadioKeyer() override;
    RadioKeyer(const RadioKeyer&) = delete;
    RadioKeyer& operator=(const RadioKeyer&) = delete;

    std::optional<std::string> send(const Transmission& message) override;
    void abort() override;
    void setSpeed(int wpm) override;
    KeyerNews takeNews() override;
    // Readable when the message's estimated end has come.
    int wakeDescriptor() const override { return timer_; }
    bool sendsMorse() const override { return true; }

  private:
    void armTimer(std::chrono::milliseconds in);

    Radio& radio_;
    int timer_ = -1;
    int wpm_ = 28;
    bool sending_ = false;
    std::uint64_t ticket_ = 0;       // the text's request
    std::uint64_t speedTicket_ = 0;  // the last speed request
    std::uint64_t toldFailed_ = 0;   // the last failed request already told
    long long textMs_ = 0;
    std::int64_t endsAtMs_ = -1;  // -1 until the radio has the text
};

}  // namespace logvane
