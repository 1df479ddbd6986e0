// Case folding of key and value names.
//
// Names compare case-insensitively. Every process must fold a name the same
// way, because the folded form is what the hive stores and looks up, so the
// mapping is a fixed table of our own (simple upper-case mapping of the
// Latin, Greek, Cyrillic and Armenian letters and the full-width Latin
// letters) and never depends on the process locale. Hives store folded
// names, so a change to the table needs a new hive format.
#pragma once

#include <string>
#include <string_view>

namespace morvane::registry {

// The folded form of a UTF-8 name. Bytes that are not valid UTF-8 are kept
// as they are.
std::string FoldName(std::string_view name);

// Upper-case mapping of one code point (the identity outside the table).
char32_t FoldCodePoint(char32_t c);

} // namespace morvane::registry
