// File names between bytes (Linux paths need not be valid UTF-8) and the
// UTF-16 text of the component's interface. Valid UTF-8 becomes the same
// characters; every byte that is not part of valid UTF-8 becomes a lone
// surrogate U+DC80..U+DCFF and turns back into the same byte, so any name
// goes through the interface and back unchanged.
#pragma once

#include <string>
#include <string_view>

namespace morvane::videoconverter {

[[nodiscard]] std::u16string PathToUtf16(std::string_view bytes);
// Lone surrogates outside U+DC80..U+DCFF (which no path produces) become U+FFFD.
[[nodiscard]] std::string PathFromUtf16(std::u16string_view text);

} // namespace morvane::videoconverter
