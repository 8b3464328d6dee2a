/*
 * Records events as flags, one slot for each, and runs their handlers later, when deliver() is
 * called. raise() only marks a slot as pending, and deliver() takes the first deliverable slot in
 * enum order, so Timer goes before F1 and Radio comes last. There is no queue, which is why
 * repeated raises before a delivery merge into one run.
 */
#include "console/events.h"

namespace logvane {

std::optional<Event> eventForKey(Key key) {
    if (!key.isExtended()) return std::nullopt;
    switch (key.scan) {
        case scan::F1:
            return Event::F1;
        case scan::F3:
            return Event::F3;
        case scan::F5:
            return Event::F5;
        case scan::F7:
            return Event::F7;
        case scan::F10:
            return Event::F10;
        default:
            return std::nullopt;
    }
}

void EventDispatcher::setHandler(Event event, std::function<void()> handler, bool exclusive) {
    slot(event).handler = std::move(handler);
    slot(event).exclusive = exclusive;
}

void EventDispatcher::enable(Event event) { slot(event).enabled = true; }

void EventDispatcher::disable(Event event) {
    slot(event).enabled = false;
    slot(event).pending = false;
}

bool EventDispatcher::raise(Event event) {
    Slot& s = slot(event);
    if (!s.enabled) return false;
    s.pending = true;
    return true;
}

bool EventDispatcher::anyRunning() const {
    for (const Slot& s : slots_)
        if (s.running) return true;
    return false;
}

bool EventDispatcher::deliverable(const Slot& s) const {
    if (!s.pending || !s.enabled || s.running || s.holds > 0 || !s.handler) return false;
    // s itself is not running at this point, so anyRunning() can only find another slot.
    return !s.exclusive || !anyRunning();
}

void EventDispatcher::deliver() {
    for (;;) {
        Slot* next = nullptr;
        for (Slot& s : slots_)
            if (deliverable(s)) {
                next = &s;
                break;
            }
        if (!next) return;
        // Cleared before the call, so a raise made while the handler runs is kept for another run.
        next->pending = false;
        next->running = true;
        struct Running {
            Slot* s;
            ~Running() { s->running = false; }
        } guard{next};
        next->handler();
    }
}

}  // namespace logvane
