/*
 * Prepares text for the dvdauthor and spumux scripts: XmlEscape rewrites each markup and
 * whitespace character as an entity, ScriptCanCarry rejects invalid UTF-8 and other C0 controls,
 * and Utf16LeBytes writes code units low byte first, converting UTF-8 with invalid bytes replaced.
 */
#include "components/authoring/script_text.h"

#include "platform/unicode/utf16.h"
#include "platform/unicode/utf8.h"

namespace morvane::authoring {

std::string XmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Works byte by byte: the bytes of a multibyte UTF-8 sequence are all 0x80 or above, so they
    // copy through unchanged.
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
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '\t':
            out += "&#9;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool ScriptCanCarry(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\n' && c != '\r' && c != '\t')
            return false;
    }
    return unicode::IsValidUtf8(text);
}

std::string Utf16LeBytes(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        // Example: U+00E9 becomes bytes E9 00; a surrogate pair passes through as two units, four
        // bytes.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::string Utf16LeBytes(std::string_view utf8) {
    return Utf16LeBytes(unicode::Utf8ToUtf16(utf8, unicode::InvalidBytes::Replace));
}

} // namespace morvane::authoring
