// Title durations as the title list shows them: "HH:MM:SS".
#pragma once

#include <cstdint>
#include <string>

namespace morvane::converter {

// Whole seconds as hours, minutes and seconds joined with ":", each part
// with a leading zero when it is 9 or less (3725 gives "01:02:05"; hours
// above 99 keep all their digits).
std::string FormatDuration(int64_t seconds);

// A duration in seconds as the converter reports it, truncated toward zero
// to whole seconds. Values that are not finite or are negative give 0, so a
// faulty report can never produce an undefined conversion.
int64_t WholeSeconds(double seconds);

} // namespace morvane::converter
