// Text helpers for the scripts handed to dvdauthor and spumux: both are
// written as UTF-16 little-endian code units without a byte-order mark, with
// the values inserted into them XML-escaped.
#pragma once

#include <string>
#include <string_view>

namespace morvane::authoring {

// The text with &, <, >, " and ' replaced by their XML entities, so that a
// value inserted into an attribute stays exactly that value.
std::string XmlEscape(std::string_view text);

// UTF-8 to UTF-16 (invalid sequences become U+FFFD).
std::u16string Utf16FromUtf8(std::string_view text);

// The little-endian bytes of UTF-16 text, without a byte-order mark.
std::string Utf16LeBytes(std::u16string_view text);
std::string Utf16LeBytes(std::string_view utf8);

} // namespace morvane::authoring
