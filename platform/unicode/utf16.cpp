/*
 * Converts between UTF-8 and UTF-16 using DecodeUtf8 and AppendUtf8. Bytes that are not valid
 * UTF-8 are carried as lone low surrogates (0xDC00 plus the byte), and Utf16ToUtf8 turns exactly
 * those back into the same bytes.
 */
#include "platform/unicode/utf16.h"

#include "platform/unicode/utf8.h"

namespace morvane::unicode {

namespace {

constexpr char16_t kEscapeBase = 0xDC00; // + the byte 0x80..0xFF

bool IsHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

// Code points from U+10000 up become a surrogate pair. For U+1F600, c - 0x10000 = 0xF600; its top
// ten bits, 0x3D, give 0xD83D, and its low ten bits, 0x200, give 0xDE00.
void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
        return;
    }
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 | (c >> 10));
    out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
}

std::u16string Utf8ToUtf16(std::string_view utf8, InvalidBytes invalid) {
    std::u16string out;
    // A UTF-8 sequence of n bytes yields at most n units, so the byte count bounds the result.
    out.reserve(utf8.size());
    char32_t c = 0;
    for (size_t at = 0; at < utf8.size();) {
        const size_t length = DecodeUtf8(utf8, at, c);
        if (length == 0) {
            // DecodeUtf8 accepts every byte below 0x80, so an invalid byte is at least 0x80 and
            // its escape lands in 0xDC80..0xDCFF.
            const auto byte = static_cast<unsigned char>(utf8[at]);
            out += invalid == InvalidBytes::Escape ? static_cast<char16_t>(kEscapeBase + byte)
                                                   : static_cast<char16_t>(kReplacementCharacter);
            ++at;
            continue;
        }
        AppendUtf16(out, c);
        at += length;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        // The pair test comes first, so a low surrogate that follows a high one is read as part of
        // a code point, never as an escaped byte.
        if (IsHighSurrogate(c) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
            out += static_cast<char>(c - kEscapeBase);
            continue;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            c = kReplacementCharacter;
        }
        AppendUtf8(out, c);
    }
    return out;
}

} // namespace morvane::unicode
