#pragma once
// The six events (timer, F1, F3, F5, F7, F10) and their dispatcher: handlers run only at step
// boundaries, presses made while a handler runs count once, holds defer an event.

#include <array>
#include <functional>
#include <optional>

#include "console/key.h"

namespace logvane {

// Radio: the radio moved to another band (raised by the radio's step source, not by a key).
enum class Event { Timer, F1, F3, F5, F7, F10, Radio };
constexpr int kEventCount = 7;

// Thrown by the re-enter handler to abandon the exchange in progress; the entry cycle
// catches it and starts the received-exchange entry again.
struct ReenterExchange {};

// Thrown after the final key of an orderly end; runLogvane catches it.
struct ProgramExit {
    int status = 0;
};

// The event that a key raises, if any (F1, F3, F5, F7, F10 as extended keys).
std::optional<Event> eventForKey(Key key);

class EventDispatcher {
  public:
    // Installs the handler of an event. An `exclusive` handler (the re-enter key) is delivered
    // only while no other handler runs, so that it never abandons a handler half done.
    void setHandler(Event event, std::function<void()> handler, bool exclusive = false);
    void enable(Event event);
    // Disabling also drops a press that was still waiting.
    void disable(Event event);
    bool enabled(Event event) const { return slot(event).enabled; }

    // Marks an enabled event pending; returns false (nothing recorded) when it is disabled.
    bool raise(Event event);
    bool pending(Event event) const { return slot(event).pending; }
    bool running(Event event) const { return slot(event).running; }
    bool anyRunning() const;

    // While held, an event stays pending and is not delivered.
    void hold(Event event) { ++slot(event).holds; }
    void release(Event event) { --slot(event).holds; }

    // The step boundary: runs every deliverable pending handler, once each, until none is left.
    // Exceptions from handlers pass through with all flags restored.
    void deliver();

  private:
    struct Slot {
        std::function<void()> handler;
        bool exclusive = false;
        bool enabled = false;
        bool pending = false;
        bool running = false;
        int holds = 0;
    };
    Slot& slot(Event e) { return slots_[static_cast<std::size_t>(e)]; }
    const Slot& slot(Event e) const { return slots_[static_cast<std::size_t>(e)]; }
    bool deliverable(const Slot& s) const;

    std::array<Slot, kEventCount> slots_{};
};

}  // namespace logvane
