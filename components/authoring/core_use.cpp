/*
 * Estimates how many cores stood idle over a window. It reads the aggregate cpu line of /proc/stat
 * when the window starts (Restart, also run by the constructor) and again on each IdleCores call,
 * then scales the idle share of the ticks between the two reads by the core count.
 */
#include "components/authoring/core_use.h"

#include <cstdio>
#include <thread>

namespace morvane::authoring {

CoreUse::CoreUse() {
    const unsigned cores = std::thread::hardware_concurrency();
    cores_ = cores > 0 ? static_cast<int>(cores) : 1;
    Restart();
}

CoreUse::Counters CoreUse::Read() {
    Counters counters;
    std::FILE* stat = std::fopen("/proc/stat", "re");
    if (!stat)
        return counters;
    // cpu user nice system idle iowait irq softirq steal (in clock ticks)
    unsigned long long v[8] = {};
    const int read = std::fscanf(stat, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1],
                                 &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
    std::fclose(stat);
    if (read < 4)
        return counters;
    // Iowait ticks count as idle too; fields the line lacks stay 0 in the total.
    counters.idle = v[3] + v[4];
    for (unsigned long long x : v)
        counters.total += x;
    counters.known = true;
    return counters;
}

void CoreUse::Restart() {
    since_ = Clock::now();
    start_ = Read();
}

std::optional<double> CoreUse::IdleCores(std::chrono::milliseconds least) const {
    if (Age() < least || !start_.known)
        return std::nullopt;
    const Counters now = Read();
    if (!now.known || now.total <= start_.total)
        return std::nullopt;
    const double idle = static_cast<double>(now.idle - start_.idle);
    const double total = static_cast<double>(now.total - start_.total);
    // Example: 300 idle ticks out of 1200 on 8 cores gives 0.25 * 8 = 2.0 idle cores.
    return idle / total * cores_;
}

} // namespace morvane::authoring
