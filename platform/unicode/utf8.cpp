/*
 * Decodes and encodes UTF-8 one code point at a time. IsValidUtf8, DisplayUtf8 and TerminalText
 * each walk their input with DecodeUtf8, advancing by its length on success and by one byte on
 * failure. TerminalText decodes DisplayUtf8's output, which is always valid, so its own decode
 * never fails.
 */
#include "platform/unicode/utf8.h"

namespace morvane::unicode {

size_t DecodeUtf8(std::string_view text, size_t at, char32_t& codePoint) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    // at must be below text.size(); each caller's loop condition guarantees this.
    const unsigned char first = byte(at);
    if (first < 0x80) {
        codePoint = first;
        return 1;
    }
    size_t length = 0;
    char32_t value = 0;
    // The lead byte's top bits give the length and its low bits the first payload bits. A
    // continuation byte 0x80..0xBF, or a byte 0xF8..0xFF, in the lead position fails at once.
    if ((first & 0xE0) == 0xC0) {
        length = 2;
        value = first & 0x1F;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3;
        value = first & 0x0F;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4;
        value = first & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of text fails instead of reading past the end.
    if (text.size() - at < length)
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(at + k);
        if ((next & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // kShortest[length] is the smallest code point that needs that many bytes, so overlong forms
    // fail: C0 80 decodes to 0, which is below 0x80. Surrogates and anything above U+10FFFF fail
    // too. On every failure codePoint is left untouched.
    static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kShortest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    codePoint = value;
    return length;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // For U+00E9 this gives 0xC0|3 = C3, then 0x80|0x29 = A9.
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

bool IsValidUtf8(std::string_view text) {
    char32_t ignored = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t length = DecodeUtf8(text, at, ignored);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string DisplayUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    char32_t c = 0;
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = DecodeUtf8(bytes, at, c);
        if (length == 0) {
            // Each bad byte is replaced by the three bytes of U+FFFD, so the output can grow past
            // the reserved size.
            AppendUtf8(out, kReplacementCharacter);
            ++at;
            continue;
        }
        out.append(bytes.substr(at, length));
        at += length;
    }
    return out;
}

std::string TerminalText(std::string_view bytes) {
    const std::string display = DisplayUtf8(bytes);
    std::string out;
    out.reserve(display.size());
    char32_t c = 0;
    for (size_t at = 0; at < display.size();) {
        const size_t length = DecodeUtf8(display, at, c);
        // C1 controls are the code points U+0080..U+009F, which take two bytes each in UTF-8, so
        // the test is on the decoded value rather than on bytes.
        const bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
        if (!control) {
            out.append(display, at, length);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            // The escape is built from the code point in upper-case hex: ESC becomes \x1B, CR
            // becomes \x0D and U+0085 becomes \x85.
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[(c >> 4) & 0xF];
            out += kHex[c & 0xF];
        }
        at += length;
    }
    return out;
}

} // namespace morvane::unicode
