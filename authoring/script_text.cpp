/*
 * Prepares values for XML scripts and turns UTF-8 text into little-endian UTF-16 bytes.
 * Utf16FromUtf8 decodes one sequence at a time and writes U+FFFD for a bad lead byte, a truncated
 * or overlong sequence, a surrogate, or a value above U+10FFFF, then moves on by a single byte.
 * The byte overload of Utf16LeBytes chains the decoder with the byte splitter.
 */
#include "authoring/script_text.h"

namespace morvane::authoring {

// Bytes that are not one of the five characters are copied unchanged, so multi-byte UTF-8 passes
// through intact.
std::string XmlEscape(std::string_view text) {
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

std::u16string Utf16FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
        unsigned char b = byte(i);
        char32_t cp = 0xFFFD;
        size_t length = 1;
        // The number of continuation bytes is read from the lead byte's top bits; for example 0xE2
        // gives 2. A continuation byte (10xxxxxx) or 0xF8 and above cannot lead a sequence and
        // gets 99.
        size_t need = b < 0x80             ? 0
                      : (b & 0xE0) == 0xC0 ? 1
                      : (b & 0xF0) == 0xE0 ? 2
                      : (b & 0xF8) == 0xF0 ? 3
                                           : 99;
        if (need == 0) {
            cp = b;
        } else if (need != 99 && i + need < text.size()) {
            // Keeps the lead byte's payload bits: 0x1F for two-byte sequences, 0x0F for three,
            // 0x07 for four.
            char32_t value = b & (0x3F >> need);
            bool valid = true;
            for (size_t k = 1; k <= need; ++k) {
                if ((byte(i + k) & 0xC0) != 0x80) {
                    valid = false;
                    break;
                }
                value = (value << 6) | (byte(i + k) & 0x3F);
            }
            // Rejects overlong forms: C0 80 decodes to 0, which is below 0x80, so it becomes
            // U+FFFD.
            static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
            if (valid && value >= kMin[need] && value <= 0x10FFFF &&
                (value < 0xD800 || value > 0xDFFF)) {
                cp = value;
                length = need + 1;
            }
        }
        // On failure `length` stays 1, so only the lead byte is consumed: E2 41 yields U+FFFD
        // followed by 'A'.
        i += length;
        // U+1F600 becomes 0xF600 after the subtraction, giving the pair D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16LeBytes(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        // Low byte first: 0x20AC is written as AC 20.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::string Utf16LeBytes(std::string_view utf8) {
    return Utf16LeBytes(Utf16FromUtf8(utf8));
}

} // namespace morvane::authoring
