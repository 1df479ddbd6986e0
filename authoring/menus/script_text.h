// Text helpers for the subpicture script: UTF-16 little-endian encoding and
// XML escaping of inserted values.
#pragma once

#include <string>
#include <string_view>

namespace vobrix {

// The UTF-16 little-endian code units of `utf8`, without a byte-order mark.
// Invalid UTF-8 sequences become U+FFFD.
std::string Utf16LeBytes(std::string_view utf8);

// `text` with &, <, >, " and ' replaced by their XML entities, so that a value
// inserted into a double-quoted attribute stays exactly that value.
std::string EscapeXml(std::string_view text);

} // namespace vobrix
