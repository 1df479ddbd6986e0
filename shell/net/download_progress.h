// What the download window shows of a running download: the fill of the
// progress track and the text "x KB of y KB". Both stay as they were while
// the length of the download is unknown (the server announced none).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace morvane::shell::net {

// TRACK_WIDTH x RECEIVED / TOTAL, truncated and never wider than the track;
// nullopt when TOTAL is 0.
std::optional<int> ProgressFillWidth(int trackWidth, int64_t received, int64_t total);

// "<received KB> KB of <total KB> KB" with kilobytes = bytes / 1024,
// truncated; nullopt when TOTAL is 0.
std::optional<std::string> ProgressText(int64_t received, int64_t total);

} // namespace morvane::shell::net
