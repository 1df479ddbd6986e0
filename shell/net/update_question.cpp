/*
 * One answer slot under a mutex: Give and Withdraw each settle it at most once and wake the
 * waiter, Wanted polls it, and Wait blocks on the condition variable until it is settled either
 * way.
 */
#include "shell/net/update_question.h"

namespace morvane::shell::net {

void UpdateAnswer::Give(MessageButton button) {
    {
        const std::lock_guard lock(mutex_);
        if (answer_ || withdrawn_)
            return;
        answer_ = button;
    }
    // Notified after the lock is released, so the woken waiter need not block on the mutex again.
    changed_.notify_all();
}

bool UpdateAnswer::Wanted() const {
    const std::lock_guard lock(mutex_);
    return !withdrawn_ && !answer_;
}

std::optional<MessageButton> UpdateAnswer::Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return answer_.has_value() || withdrawn_; });
    return withdrawn_ ? std::nullopt : answer_;
}

void UpdateAnswer::Withdraw() {
    {
        const std::lock_guard lock(mutex_);
        if (answer_)
            return;
        withdrawn_ = true;
    }
    changed_.notify_all();
}

} // namespace morvane::shell::net
