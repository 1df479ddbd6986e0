/*
 * Reads the user's pseudo-drive list from the registry and turns each usable entry into a drive
 * spec. A missing key, a missing value or a registry error yields an empty list rather than a
 * failure.
 */
#include "burner/settings.h"

#include <sstream>

#include "platform/registry/registry.h"

namespace morvane::burner {

std::vector<burnengine::PseudoDriveSpec> ReadPseudoDrives() {
    std::vector<std::string> entries;
    try {
        auto key = registry::Key::Open(registry::Root::CurrentUser, kBurnerKey);
        if (!key)
            return {};
        auto value = key->GetValue("PseudoDrives");
        if (!value)
            return {};
        if (value->type == registry::ValueType::MultiString) {
            entries = value->strings;
        } else if (value->type == registry::ValueType::String) {
            // A plain string is split at its line breaks, so "a\nb" gives two entries; any other
            // value type gives none.
            std::istringstream lines(value->string);
            for (std::string line; std::getline(lines, line);)
                entries.push_back(line);
        }
    } catch (const registry::Error&) {
        return {};
    }
    std::vector<burnengine::PseudoDriveSpec> drives;
    for (const auto& entry : entries) {
        if (auto parsed = burnengine::ParsePseudoDrive(entry))
            drives.push_back(*parsed);
    }
    return drives;
}

} // namespace morvane::burner
