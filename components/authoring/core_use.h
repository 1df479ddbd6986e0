// How busy the machine's processor cores have been lately: tells whether a
// running conversion leaves a core idle. Measured over a window of time from
// the system's counters of idle time (all processes count, so a machine
// busy with other work has no idle core to offer).
#pragma once

#include <chrono>
#include <optional>

namespace morvane::authoring {

class CoreUse {
public:
    using Clock = std::chrono::steady_clock;

    CoreUse();

    // The cores of the machine (at least 1).
    int Cores() const { return cores_; }
    // Starts a new window of measurement now.
    void Restart();
    // The cores that stood idle on average since the window began (0.0 to
    // Cores()); nothing while the window is shorter than `least` or the
    // system does not tell.
    std::optional<double> IdleCores(std::chrono::milliseconds least) const;
    // How long the window has lasted.
    Clock::duration Age() const { return Clock::now() - since_; }

private:
    struct Counters {
        unsigned long long idle = 0;
        unsigned long long total = 0;
        bool known = false;
    };
    static Counters Read();

    int cores_;
    Clock::time_point since_;
    Counters start_;
};

} // namespace morvane::authoring
