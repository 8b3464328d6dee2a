#pragma once
// The radio as the program sees it: the latest reading, and requests carried out on the
// radio's own thread. A real radio does all its I/O on a thread of its own, so a radio that is
// slow, absent or hung never holds up the keyboard; the program only copies the latest reading.
//
// A keyer that keys through the radio (morse sent by the radio itself, PTT for a voice keyer)
// never calls the radio's library either: it queues a RadioRequest with request(), which
// returns a ticket at once. The radio's thread carries requests out in the order they came,
// between two readings. The reading's `requestsDone` is the highest ticket carried out
// (successfully or not) and `failedRequest` / `requestError` tell about the last failure, so
// the keyer learns at a step boundary, from latest(), that its text has been handed to the
// radio or its PTT switched. StopMorse first drops every morse text still queued, so an abort
// never waits behind them. A radio that is not connected fails requests with its reason.

#include <cstdint>
#include <string>

namespace logvane {

struct RadioReading {
    // The first attempt to reach the radio has finished (answered or failed).
    bool attempted = false;
    // The radio answered within the last 3 seconds.
    bool connected = false;
    std::int64_t frequencyHz = 0;     // the last frequency read; 0 before the first answer
    std::string mode;                 // the library's mode name ("CW", "USB", "FM"); may be empty
    std::uint64_t requestsDone = 0;   // highest ticket carried out or failed
    std::uint64_t failedRequest = 0;  // ticket of the last request that failed; 0 for none
    std::string requestError;         // why that request failed

    friend bool operator==(const RadioReading&, const RadioReading&) = default;
};

enum class RadioRequestKind {
    SendMorse,      // `text` sent as morse by the radio
    StopMorse,      // stop sending now; queued morse texts are dropped
    SetPtt,         // `value` 1 transmit, 0 receive
    SetMorseSpeed,  // `value` words per minute
};

struct RadioRequest {
    RadioRequestKind kind = RadioRequestKind::StopMorse;
    std::string text;
    int value = 0;
};

class Radio {
  public:
    virtual ~Radio() = default;
    // The latest reading, copied; never waits for the radio. Drains the wake descriptor.
    virtual RadioReading latest() = 0;
    // Queues a request for the radio's thread and returns its ticket (1, 2, ...) at once.
    virtual std::uint64_t request(RadioRequest request) = 0;
    // Readable when the reading has changed (for Terminal::watchWakeDescriptor); -1 when the
    // radio has no descriptor (a test double read at every step boundary).
    virtual int wakeDescriptor() { return -1; }
};

}  // namespace logvane
