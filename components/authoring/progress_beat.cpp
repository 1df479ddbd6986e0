/*
 * Sends progress values to the receivers and repeats the last one while nothing new comes: Report
 * latches a -1 answer as a stop, Beat refires the held state once a period passes, and WaitUntil
 * loops test, beat, sleep.
 */
#include "components/authoring/progress_beat.h"

#include <thread>

namespace morvane::authoring {

ProgressBeat::ProgressBeat(ProgressFire fire, int16_t state, std::chrono::milliseconds period)
    : fire_(std::move(fire)), state_(state), period_(period),
      lastFired_(std::chrono::steady_clock::now()) {}

int16_t ProgressBeat::Report(int16_t state) {
    state_ = state;
    lastFired_ = std::chrono::steady_clock::now();
    // With no receiver the value itself is the answer, so only reporting -1 latches a stop.
    const int16_t answer = fire_ ? fire_(state) : state;
    if (answer == -1)
        stopAsked_ = true;
    return answer;
}

bool ProgressBeat::Beat() {
    if (stopAsked_)
        return false;
    if (std::chrono::steady_clock::now() - lastFired_ >= period_)
        (void)Report(state_);
    return !stopAsked_;
}

bool ProgressBeat::WaitUntil(const std::function<bool()>& finished,
                             std::chrono::milliseconds step) {
    for (;;) {
        if (finished())
            return true;
        if (!Beat())
            return false;
        std::this_thread::sleep_for(step);
    }
}

} // namespace morvane::authoring
