/*
 * Converts UTF-8 text to UTF-16 little-endian bytes and escapes XML special characters.
 * NextCodePoint decodes one code point at a time and replaces each malformed byte with U+FFFD.
 * Utf16LeBytes writes each code point as one code unit, or as a surrogate pair above U+FFFF.
 */
#include "authoring/menus/script_text.h"

#include <cstdint>

namespace vobrix {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `i` and advances `i`; malformed input yields
// U+FFFD and skips one byte.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int length = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    // A sequence cut short by the end of the input yields U+FFFD for its lead byte only. The bytes
    // after it are decoded on their own.
    if (i + length > s.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k < length; ++k) {
        const uint8_t next = byte(i + k);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF and surrogates. For example, C0 80 gives U+FFFD
    // for C0, and then another U+FFFD for the lone 80.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += length;
    return cp;
}

// Low byte first, which is the little-endian order.
void AppendUnit(std::string& out, uint32_t unit) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>((unit >> 8) & 0xFF));
}

} // namespace

std::string Utf16LeBytes(std::string_view utf8) {
    std::string out;
    // Every input byte yields at most two output bytes. One-byte characters give two, and
    // four-byte ones give four.
    out.reserve(utf8.size() * 2);
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, i);
        // U+1F600 gives v = 0xF600. The high unit is 0xD800 + 0x3D = 0xD83D and the low unit is
        // 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            const uint32_t v = cp - 0x10000;
            AppendUnit(out, 0xD800 + (v >> 10));
            AppendUnit(out, 0xDC00 + (v & 0x3FF));
        } else {
            AppendUnit(out, cp);
        }
    }
    return out;
}

std::string EscapeXml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace vobrix
