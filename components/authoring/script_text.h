// Text helpers for the scripts handed to dvdauthor and spumux: both are
// written as UTF-16 little-endian code units without a byte-order mark, with
// the values inserted into their attributes escaped.
#pragma once

#include <string>
#include <string_view>

namespace morvane::authoring {

// The value for a double-quoted XML attribute: &, <, >, " and ' as their
// entities, and line feed, carriage return and tab as character references
// (&#10; &#13; &#9;), which an XML reader would otherwise turn into blanks.
// So the tool reads back exactly the value (a path stays that path).
std::string XmlEscape(std::string_view text);

// True when `text` can be carried by a script at all: valid UTF-8 without
// control characters other than line feed, carriage return and tab, which XML
// cannot hold in any form. Paths that are not go to the tools under a name of
// our own (tool_names.h).
bool ScriptCanCarry(std::string_view text);

// The little-endian bytes of UTF-16 text, without a byte-order mark.
std::string Utf16LeBytes(std::u16string_view text);
// The same for UTF-8 text; a byte that is not valid UTF-8 is written as
// U+FFFD (values that must arrive unchanged are checked with ScriptCanCarry
// first).
std::string Utf16LeBytes(std::string_view utf8);

} // namespace morvane::authoring
