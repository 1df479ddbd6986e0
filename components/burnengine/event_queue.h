// Delivers the engine's events to the thread that owns the engine: worker
// threads post, the owner runs ProcessPending (or waits for events first).
// A window toolkit connects its own loop through the notifier, which is
// called on the posting thread right after each post.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <variant>

#include "components/burnengine/events.h"

namespace morvane::burnengine {

class EventQueue {
public:
    using Event = std::variant<WriteStatusEvent, EraseStatusEvent>;

    void Post(Event event);
    // Takes every event queued so far (in posting order).
    std::deque<Event> TakeAll();
    // Blocks until an event is queued or the time is up; true when one is.
    bool WaitForEvent(std::chrono::milliseconds limit);
    void SetNotifier(std::function<void()> notifier);

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Event> events_;
    std::function<void()> notifier_;
};

} // namespace morvane::burnengine
