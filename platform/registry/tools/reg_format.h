// Text forms of registry values for the morvane-reg tool: parsing the DATA
// argument of `set`, and the value lines of `get` and `export`.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors/result.h"
#include "platform/registry/registry.h"

namespace morvane::registry::tool {

// "dword", "sz", "multi_sz", "binary" (any case; "reg_" prefix allowed).
std::optional<ValueType> ParseTypeName(std::string_view name);
const char* TypeKeyword(ValueType type); // "dword", "sz", "multi_sz", "binary"

// Builds a value from the command-line data: dword as decimal (also
// negative, stored as its 32-bit two's complement) or 0x hex; sz as given;
// multi_sz one string per argument; binary as hex digits, optionally
// separated by spaces, commas or colons; or why the data does not fit the type.
errors::Result<Value> ParseValue(ValueType type, const std::vector<std::string>& data);

// What `get` prints: dword in decimal, a string as it is, a multi-string one
// string per line, binary as lower-case hex digits.
std::string PlainText(const Value& value);

// One `export` line: "name"=dword:0000002a, @="text", "n"=multi_sz:"a","b",
// "n"=hex:01,ff. Quotes, backslashes and control characters are escaped.
std::string ExportLine(std::string_view name, const Value& value);

// Writes KEY's block and those of all its subkeys.
void ExportTree(const Key& key, std::ostream& out);

} // namespace morvane::registry::tool
