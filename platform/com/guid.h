// Globally unique identifiers: the 128-bit names of classes, interfaces and
// type libraries, written as "{AF9A9A41-7435-4727-92F8-373DEA0F6218}".
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    friend constexpr bool operator==(const GUID&, const GUID&) = default;
    friend constexpr auto operator<=>(const GUID&, const GUID&) = default;
};

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr GUID GUID_NULL{};
inline constexpr IID IID_NULL{};
inline constexpr CLSID CLSID_NULL{};

namespace morvane::com {

namespace detail {

constexpr int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads `count` hex digits at `pos`; false when one is not a hex digit.
constexpr bool ReadHex(std::string_view text, size_t pos, size_t count, uint64_t& out) {
    out = 0;
    for (size_t i = 0; i < count; ++i) {
        int d = HexDigit(text[pos + i]);
        if (d < 0)
            return false;
        out = out * 16 + static_cast<uint64_t>(d);
    }
    return true;
}

// Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", with or without braces.
constexpr bool ParseGuidInto(std::string_view text, GUID& out) {
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}')
            return false;
        text = text.substr(1, 36);
    }
    if (text.size() != 36)
        return false;
    if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return false;
    uint64_t v = 0;
    if (!ReadHex(text, 0, 8, v))
        return false;
    out.Data1 = static_cast<uint32_t>(v);
    if (!ReadHex(text, 9, 4, v))
        return false;
    out.Data2 = static_cast<uint16_t>(v);
    if (!ReadHex(text, 14, 4, v))
        return false;
    out.Data3 = static_cast<uint16_t>(v);
    for (size_t i = 0; i < 2; ++i) {
        if (!ReadHex(text, 19 + 2 * i, 2, v))
            return false;
        out.Data4[i] = static_cast<uint8_t>(v);
    }
    for (size_t i = 0; i < 6; ++i) {
        if (!ReadHex(text, 24 + 2 * i, 2, v))
            return false;
        out.Data4[2 + i] = static_cast<uint8_t>(v);
    }
    return true;
}

} // namespace detail

// A GUID from its text form, usable in constant expressions:
//   inline constexpr CLSID CLSID_X = morvane::com::Guid("{...}");
// Malformed text is a compile error in a constant expression and throws
// std::invalid_argument otherwise.
constexpr GUID Guid(std::string_view text) {
    GUID g{};
    if (!detail::ParseGuidInto(text, g))
        throw std::invalid_argument("malformed GUID");
    return g;
}

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional, hex digits
// in either case); std::nullopt when the text is anything else.
std::optional<GUID> ParseGuid(std::string_view text);

// The upper-case braced form, as the registry holds it.
std::string ToString(const GUID& g);

} // namespace morvane::com

template <> struct std::hash<GUID> {
    size_t operator()(const GUID& g) const noexcept {
        uint64_t a = (uint64_t{g.Data1} << 32) | (uint64_t{g.Data2} << 16) | g.Data3;
        uint64_t b = 0;
        for (uint8_t byte : g.Data4)
            b = (b << 8) | byte;
        return std::hash<uint64_t>{}(a ^ (b * 0x9E3779B97F4A7C15ull));
    }
};
