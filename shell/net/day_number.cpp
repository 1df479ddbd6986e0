/*
 * Converts local time to day numbers counted from 30 December 1899: 1 January 1900 at 6 pm is
 * 2.75.
 */
#include "shell/net/day_number.h"

#include <chrono>
#include <cmath>

namespace morvane::shell::net {

double DayNumber(std::time_t when) {
    using namespace std::chrono;
    std::tm local{};
    // A time that localtime_r cannot convert gives day 0.
    if (!::localtime_r(&when, &local))
        return 0;
    const sys_days day = year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday;
    constexpr sys_days origin = year{1899} / December / 30;
    const int seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return static_cast<double>((day - origin).count()) + seconds / 86400.0;
}

double NowAsDayNumber() {
    return DayNumber(std::time(nullptr));
}

int32_t TodayNumber() {
    return static_cast<int32_t>(std::trunc(NowAsDayNumber()));
}

int32_t ElapsedDays(double now, int32_t last) {
    // fabs makes the gap the same either way: now 100.9 and last 98 give 2, and now 97.5 and last
    // 98 give 0.
    return static_cast<int32_t>(std::trunc(std::fabs(now - static_cast<double>(last))));
}

} // namespace morvane::shell::net
