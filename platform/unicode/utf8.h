// UTF-8 decoding and encoding, one code point at a time, and the check and
// repair of byte strings that are meant to be UTF-8 text.
//
// Valid means the shortest form of a code point up to U+10FFFF that is not a
// surrogate; anything else is an invalid byte, taken one byte at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace morvane::unicode {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The length (1 to 4) of the valid sequence that starts at `text[at]`, with
// its code point in `codePoint`; 0 when the byte there does not start one.
size_t DecodeUtf8(std::string_view text, size_t at, char32_t& codePoint);

// Appends the UTF-8 form of a code point (surrogates are written as their
// three bytes; callers that must not produce them keep them out).
void AppendUtf8(std::string& out, char32_t codePoint);

bool IsValidUtf8(std::string_view text);

// The text for showing to a person: valid sequences as they are, every
// invalid byte as U+FFFD. File names on Linux are bytes; only their display
// goes through here.
std::string DisplayUtf8(std::string_view bytes);

// The text for a terminal: as DisplayUtf8, with every control character (C0,
// DEL and C1: ESC, BEL, CR, line breaks, tabs...) written as a visible escape
// ("\x1B", "\n", "\t"), so that a file name can neither move the cursor,
// retitle or clear the user's terminal, nor split a line in two.
std::string TerminalText(std::string_view bytes);

} // namespace morvane::unicode
