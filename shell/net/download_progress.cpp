#include "shell/net/download_progress.h"

#include <algorithm>

namespace morvane::shell::net {

std::optional<int> ProgressFillWidth(int trackWidth, int64_t received, int64_t total) {
    if (total <= 0)
        return std::nullopt;
    const int64_t clamped = std::clamp<int64_t>(received, 0, total);
    // The product can pass 64 bits for lengths near the limit of a file.
    const __int128 width = std::max(trackWidth, 0);
    return static_cast<int>(width * clamped / total);
}

std::optional<std::string> ProgressText(int64_t received, int64_t total) {
    if (total <= 0)
        return std::nullopt;
    return std::to_string(received / 1024) + " KB of " + std::to_string(total / 1024) + " KB";
}

} // namespace morvane::shell::net
