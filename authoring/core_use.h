// How much processor time this process has used lately, against the cores
// it may run on: tells whether a running conversion leaves a core idle.
#pragma once

#include <chrono>
#include <optional>

namespace morvane::authoring {

class CoreUse {
public:
    using Clock = std::chrono::steady_clock;

    CoreUse();

    // The cores this process may run on (at least 1).
    int Cores() const { return cores_; }
    // Starts a new window of measurement now.
    void Restart();
    // The cores this process kept busy on average since the window began
    // (0.0 to Cores(), more with rounding); nothing while the window is
    // shorter than `least`.
    std::optional<double> BusyCores(std::chrono::milliseconds least) const;
    // How long the window has lasted.
    Clock::duration Age() const { return Clock::now() - since_; }

private:
    int cores_;
    Clock::time_point since_;
    double cpuSeconds_ = 0.0;
};

// Processor time (user and system) this process has used, in seconds.
double ProcessCpuSeconds();

} // namespace morvane::authoring
