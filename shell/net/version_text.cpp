/*
 * Parses version texts of four dotted numbers into arrays and compares them; the array's
 * lexicographic operator> gives the major-first order IsNewerVersion needs.
 */
#include "shell/net/version_text.h"

#include <charconv>

namespace morvane::shell::net {

namespace {

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::optional<uint64_t> Number(std::string_view part) {
    if (part.empty())
        return std::nullopt;
    uint64_t value = 0;
    // from_chars takes no sign or leading space and reports a value past uint64_t as an error, and
    // the end check refuses trailing text such as "3a".
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (error != std::errc() || end != part.data() + part.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<VersionNumbers> ParseVersion(std::string_view text) {
    text = Trimmed(text);
    VersionNumbers numbers{};
    // From the right: build, release, minor; what is left is the major.
    for (int index = 3; index > 0; --index) {
        // Splitting from the right leaves any further part in the major text, where it fails:
        // "1.2.3.4.5" leaves "1.2", which is not a number; an empty part such as in "1..2.3" fails
        // too.
        const size_t dot = text.rfind('.');
        if (dot == std::string_view::npos)
            return std::nullopt;
        const auto number = Number(text.substr(dot + 1));
        if (!number)
            return std::nullopt;
        numbers[static_cast<size_t>(index)] = *number;
        text = text.substr(0, dot);
    }
    const auto major = Number(text);
    if (!major)
        return std::nullopt;
    numbers[0] = *major;
    return numbers;
}

bool IsNewerVersion(std::string_view latest, std::string_view current) {
    const auto newer = ParseVersion(latest);
    const auto own = ParseVersion(current);
    return newer && own && *newer > *own;
}

} // namespace morvane::shell::net
