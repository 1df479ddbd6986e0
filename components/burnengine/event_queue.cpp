/*
 * Collects events from worker threads under one mutex; Post also wakes WaitForEvent and then calls
 * the notifier.
 */
#include "components/burnengine/event_queue.h"

#include <utility>

namespace morvane::burnengine {

void EventQueue::Post(Event event) {
    std::function<void()> notifier;
    {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        // Copied under the lock and called after it is released, so the notifier may take or wait
        // for events without deadlock.
        notifier = notifier_;
    }
    cv_.notify_all();
    if (notifier)
        notifier();
}

std::deque<EventQueue::Event> EventQueue::TakeAll() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
}

bool EventQueue::WaitForEvent(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, limit, [this] { return !events_.empty(); });
}

void EventQueue::SetNotifier(std::function<void()> notifier) {
    std::lock_guard lock(mutex_);
    notifier_ = std::move(notifier);
}

} // namespace morvane::burnengine
