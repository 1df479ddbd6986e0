/*
 * Measures the processor time this process uses against the cores it may run on. A window starts
 * at construction or at Restart. BusyCores then divides the processor seconds used since the
 * window began by the wall-clock seconds elapsed.
 */
#include "authoring/core_use.h"

#include <thread>

#include <sched.h>
#include <sys/resource.h>

namespace morvane::authoring {
namespace {

int AvailableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask comes first, since it can allow fewer cores than the machine has. The
    // hardware count comes next, and 1 is the last fallback.
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

} // namespace

double ProcessCpuSeconds() {
    rusage use{};
    if (::getrusage(RUSAGE_SELF, &use) != 0)
        return 0.0;
    return Seconds(use.ru_utime) + Seconds(use.ru_stime);
}

CoreUse::CoreUse() : cores_(AvailableCores()) {
    Restart();
}

void CoreUse::Restart() {
    since_ = Clock::now();
    cpuSeconds_ = ProcessCpuSeconds();
}

std::optional<double> CoreUse::BusyCores(std::chrono::milliseconds least) const {
    const auto age = Clock::now() - since_;
    // A zero age would divide by zero below. For example, 3 processor seconds over a 2-second
    // window gives 1.5 busy cores.
    if (age < least || age <= Clock::duration::zero())
        return std::nullopt;
    const double wall = std::chrono::duration<double>(age).count();
    return (ProcessCpuSeconds() - cpuSeconds_) / wall;
}

} // namespace morvane::authoring
