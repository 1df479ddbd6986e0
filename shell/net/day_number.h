// Dates as day numbers: whole days since 30 December 1899 (the origin of the
// dates kept in the settings), with the time of day as a fraction.
#pragma once

#include <cstdint>
#include <ctime>

namespace morvane::shell::net {

// The local date and time of WHEN as a day number (e.g. 46000.75 for 6 pm).
double DayNumber(std::time_t when);
// Now, as a day number.
double NowAsDayNumber();
// Today's whole day number.
int32_t TodayNumber();
// Whole days between NOW and LAST either way, truncated.
int32_t ElapsedDays(double now, int32_t last);

} // namespace morvane::shell::net
