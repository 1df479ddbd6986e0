/*
 * Thin wrappers over the platform's UTF-8/UTF-16 conversion; bytes become text with invalid bytes
 * escaped, not replaced.
 */
#include "components/videoconverter/path_text.h"

#include "platform/unicode/utf16.h"

namespace morvane::videoconverter {

std::u16string PathToUtf16(std::string_view bytes) {
    return unicode::Utf8ToUtf16(bytes, unicode::InvalidBytes::Escape);
}

std::string PathFromUtf16(std::u16string_view text) {
    return unicode::Utf16ToUtf8(text);
}

} // namespace morvane::videoconverter
