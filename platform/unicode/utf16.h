// UTF-8 <-> UTF-16 for strings that may carry file names.
//
// File names on Linux are bytes and need not be valid UTF-8, yet they travel
// in UTF-16 strings (automation strings). So every byte that is not part of
// a valid UTF-8 sequence becomes a lone low surrogate U+DC80..U+DCFF (the
// byte 0x80..0xFF plus 0xDC00), and the way back turns exactly those
// surrogates into the same bytes again: any byte string survives the round
// trip unchanged, and valid text converts as usual.
#pragma once

#include <string>
#include <string_view>

namespace morvane::unicode {

// What happens to a byte that is not valid UTF-8.
enum class InvalidBytes {
    Escape,  // becomes U+DC80..U+DCFF (and comes back on the way to UTF-8)
    Replace, // becomes U+FFFD (text for a format that must hold only characters)
};

std::u16string Utf8ToUtf16(std::string_view utf8, InvalidBytes invalid = InvalidBytes::Escape);

// Surrogate pairs become their code point, a lone U+DC80..U+DCFF becomes its
// byte, any other lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

void AppendUtf16(std::u16string& out, char32_t codePoint);

} // namespace morvane::unicode
