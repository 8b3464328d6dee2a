#pragma once
// The real radio, through hamlib: any model hamlib knows, or model 2 ("NET rigctl") to reach a
// rigctld. Everything that touches the radio runs on a thread of its own (see console/radio.h).

#include <memory>
#include <string>

#include "console/radio.h"

namespace logvane {

// False when the program was built without hamlib; the radio options are then refused.
bool radioSupportBuilt();

class HamlibRadio : public Radio {
  public:
    struct Settings {
        int model = 2;
        std::string port;  // serial device or HOST:PORT; empty: hamlib's default for the model
        int speed = 0;     // baud; 0: the model's default
    };

    // Ready to take requests (they wait for start). Never waits for the radio itself.
    explicit HamlibRadio(Settings settings);
    // Starts the radio's thread, which opens the radio, reads it about every 200 ms and tries
    // again every 5 s while it does not answer. Call it once the program's locale is set (the
    // terminal sets it): hamlib changes the locale while it opens a radio, and setlocale is not
    // safe across threads. A second call does nothing.
    void start();
    // Stops the thread; waits at most for the radio call in progress (its port's timeout).
    ~HamlibRadio() override;
    HamlibRadio(const HamlibRadio&) = delete;
    HamlibRadio& operator=(const HamlibRadio&) = delete;

    RadioReading latest() override;
    std::uint64_t request(RadioRequest request) override;
    int wakeDescriptor() override;

  private:
    struct Shared;
    std::unique_ptr<Shared> shared_;
};

}  // namespace logvane
