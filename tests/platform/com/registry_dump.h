// Text dumps of registry subtrees, for comparing what registration wrote.
#pragma once

#include <string>

#include "platform/registry/registry.h"

namespace morvane::com::test {

// Every key below HKCR\<path> (the key itself included) with its values, one
// line each, in a stable order; "" when the key does not exist.
std::string DumpClassesKey(const std::string& path);

// Whether HKCR\<path> exists.
bool ClassesKeyExists(const std::string& path);

// The default value of HKCR\<path>, or "<none>".
std::string ClassesDefault(const std::string& path);

} // namespace morvane::com::test
