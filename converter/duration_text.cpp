/*
 * Turns durations into the title list's "HH:MM:SS" text, and reported seconds into whole seconds
 * capped at kLimit.
 */
#include "converter/duration_text.h"

#include <cmath>

namespace morvane::converter {

namespace {

std::string TwoDigits(int64_t part) {
    std::string text = std::to_string(part);
    return part <= 9 ? "0" + text : text;
}

} // namespace

std::string FormatDuration(int64_t seconds) {
    const int64_t hours = seconds / 3600;
    // Minutes within the hour: 3725 / 60 = 62, less 60 for the one hour, gives 2.
    const int64_t minutes = seconds / 60 - hours * 60;
    const int64_t rest = seconds % 3600 - minutes * 60;
    return TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(rest);
}

int64_t WholeSeconds(double seconds) {
    // Ten thousand years of video is more than any file holds.
    constexpr double kLimit = 3.2e11;
    if (!std::isfinite(seconds) || seconds <= 0.0)
        return 0;
    // Capping before the cast keeps the double within the range of int64_t.
    if (seconds >= kLimit)
        return static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(seconds);
}

} // namespace morvane::converter
