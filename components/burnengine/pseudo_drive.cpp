/*
 * Turns one settings entry into a pseudo-drive path and capacity. It trims blanks and tabs, splits
 * off a trailing "|digits" capacity, drops a leading "stdio:" and finally requires an absolute
 * path.
 */
#include "components/burnengine/pseudo_drive.h"

namespace morvane::burnengine {

std::optional<PseudoDriveSpec> ParsePseudoDrive(std::string_view entry) {
    while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t'))
        entry.remove_suffix(1);
    while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t'))
        entry.remove_prefix(1);
    PseudoDriveSpec parsed;
    auto bar = entry.rfind('|');
    // Only the last "|" counts, and only when no "/" follows it, so "/a|b/c.iso" is kept whole as
    // the path.
    if (bar != std::string_view::npos && entry.find('/', bar) == std::string_view::npos) {
        std::string_view digits = entry.substr(bar + 1);
        // At most 18 digits keeps stoll below the int64 limit, so it cannot throw. An empty
        // capacity such as "/x.iso|" is rejected, while "|0" gives 0, meaning unlimited.
        if (digits.empty() || digits.size() > 18 ||
            digits.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        parsed.capacityBytes = std::stoll(std::string(digits));
        entry = entry.substr(0, bar);
    }
    if (entry.substr(0, 6) == "stdio:")
        entry.remove_prefix(6);
    // Rejects "/" on its own, relative names, and paths ending in "/" such as "/srv/".
    if (entry.size() < 2 || entry.front() != '/' || entry.back() == '/')
        return std::nullopt;
    parsed.path = std::string(entry);
    return parsed;
}

} // namespace morvane::burnengine
