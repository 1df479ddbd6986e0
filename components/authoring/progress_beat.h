// The progress of a running build as its receivers hear it. A build reports
// its percentage as it moves, and while one of its steps waits (a conversion,
// a menu encoding, spumux, dvdauthor between two progress lines) it reports
// the same value again at least every beat period, so the receiver's event
// pump keeps running and its Stop answer (-1) is heard at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace morvane::authoring {

// Sets the progress state to the value, tells the receivers and returns the
// state as they left it (-1 asks to stop).
using ProgressFire = std::function<int16_t(int16_t)>;

class ProgressBeat {
public:
    static constexpr std::chrono::milliseconds kPeriod{50};

    explicit ProgressBeat(ProgressFire fire, int16_t state = 0,
                          std::chrono::milliseconds period = kPeriod);

    // Fires `state` now; returns the state as the receivers left it.
    int16_t Report(int16_t state);
    // Fires the current state again when nothing was fired for a period.
    // False once a receiver has asked to stop.
    bool Beat();
    // Beats until `finished` answers true or a receiver asks to stop,
    // looking every `step`. True when finished, false when asked to stop.
    bool WaitUntil(const std::function<bool()>& finished,
                   std::chrono::milliseconds step = std::chrono::milliseconds(10));

    int16_t State() const { return state_; }
    bool StopAsked() const { return stopAsked_; }

private:
    ProgressFire fire_;
    int16_t state_;
    std::chrono::milliseconds period_;
    std::chrono::steady_clock::time_point lastFired_;
    bool stopAsked_ = false;
};

} // namespace morvane::authoring
