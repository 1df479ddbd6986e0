/*
 * Gives run-time wrappers around the constexpr GUID parser and a formatter. ParseGuid turns a
 * parse failure into std::nullopt, and ToString prints the braced upper-case hex form.
 */
#include "platform/com/guid.h"

#include <cstdio>

namespace morvane::com {

std::optional<GUID> ParseGuid(std::string_view text) {
    GUID g{};
    if (!detail::ParseGuidInto(text, g))
        return std::nullopt;
    return g;
}

std::string ToString(const GUID& g) {
    // The braced form is 38 characters, so 40 bytes leave room for the terminator.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), unsigned{g.Data2}, unsigned{g.Data3},
                  unsigned{g.Data4[0]}, unsigned{g.Data4[1]}, unsigned{g.Data4[2]},
                  unsigned{g.Data4[3]}, unsigned{g.Data4[4]}, unsigned{g.Data4[5]},
                  unsigned{g.Data4[6]}, unsigned{g.Data4[7]});
    return buffer;
}

} // namespace morvane::com
