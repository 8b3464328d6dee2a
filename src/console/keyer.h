#pragma once
// The keyer: sends a message (Morse text or a recording) while the program goes on. Real
// keyers do their I/O on a thread of their own; the program reads their news at step
// boundaries and never waits on them.

#include <optional>
#include <string>
#include <vector>

namespace logvane {

// One message: the text a Morse keyer sends, and the key whose recording a voice keyer plays.
struct Transmission {
    std::string text;
    std::string keyName;
};

// What the program learns at a step boundary.
struct KeyerNews {
    bool sending = false;            // a message is still going out
    std::vector<std::string> notes;  // for the operator, since the last look ("keyer: ...")
};

class Keyer {
  public:
    virtual ~Keyer() = default;
    // Starts a message and returns at once; one still going out is aborted first. A message
    // that cannot go out at all (no sound device, no recording for the key) is refused: the
    // reason comes back and nothing is sent.
    virtual std::optional<std::string> send(const Transmission& message) = 0;
    // Stops the message going out, if any.
    virtual void abort() = 0;
    // Words per minute for what is sent from now on (Morse keyers only).
    virtual void setSpeed(int wpm) = 0;
    // The state now, and the notes since the last call (which takes them).
    virtual KeyerNews takeNews() = 0;
    // Readable while news waits, so that the key wait ends for it; -1 when there is none.
    virtual int wakeDescriptor() const { return -1; }
    // True for keyers that send Morse text at a speed; false for recordings.
    virtual bool sendsMorse() const = 0;
    // False for a character that this Morse keyer would not key as the sign it stands for (a
    // daemon's own command character); the program leaves such characters out.
    virtual bool keys(char ch) const {
        (void)ch;
        return true;
    }
};

}  // namespace logvane
