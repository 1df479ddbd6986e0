/*
 * Turns file-path bytes into UTF-16 text and back so that any byte string survives the trip.
 * ValidSequence decodes one strict UTF-8 sequence. PathToUtf16 writes each valid sequence as a
 * code point or surrogate pair, and each invalid byte as 0xDC00 plus the byte. PathFromUtf16
 * reverses this, using AppendUtf8 to write code points out.
 */
#include "platform/videoconverter/path_text.h"

#include <cstdint>

namespace morvane::videoconverter {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char16_t kEscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence at `i` and its code point; 0 when the
// byte there does not start one.
std::size_t ValidSequence(std::string_view s, std::size_t i, char32_t& code) {
    const auto byte = [&](std::size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t b0 = byte(i);
    if (b0 < 0x80) {
        code = b0;
        return 1;
    }
    std::size_t length = 0;
    char32_t min = 0;
    // Lead bytes are limited to C2..F4 up front, so C0 and C1, which can only start overlong
    // forms, fail at once, and so do F5..FF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, code = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, code = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, code = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence that would run past the end fails.
    if (i + length > s.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const uint8_t b = byte(i + k);
        if ((b & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (b & 0x3F);
    }
    // min still catches overlong three- and four-byte forms such as E0 80 80. code is written even
    // when this returns 0, so callers must ignore it in that case.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::u16string PathToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t code = 0;
        const std::size_t length = ValidSequence(bytes, i, code);
        if (length == 0) {
            // Any byte below 0x80 is valid, so an invalid byte is always 0x80 or above and lands
            // in 0xDC80..0xDCFF. A lone 0xFF becomes 0xDCFF.
            out += static_cast<char16_t>(kEscapeBase + static_cast<uint8_t>(bytes[i]));
            ++i;
            continue;
        }
        // A code point beyond U+FFFF becomes a surrogate pair, with the high ten bits in the first
        // unit.
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        i += length;
    }
    return out;
}

std::string PathFromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        // Pairs are checked first, so a valid pair always becomes its code point.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out += static_cast<char>(u - kEscapeBase);
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            // An ordinary BMP unit is encoded as usual; U+00E9 becomes C3 A9 again.
            AppendUtf8(out, u);
        }
    }
    return out;
}

} // namespace morvane::videoconverter
