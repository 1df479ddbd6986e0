/*
 * Renders the HKCR subtree at a path as indented text for tests to compare. DumpClassesKey starts
 * an empty string and passes it to DumpInto. DumpInto appends a bracketed key line and one line
 * per value, then recurses into each subkey, joining names with a backslash. The other two helpers
 * open a single key and go no further.
 */
#include "tests/platform/com/registry_dump.h"

namespace morvane::com::test {

namespace {

using registry::Key;
using registry::Root;

void DumpInto(const std::string& path, std::string& out) {
    auto key = Key::Open(Root::ClassesRoot, path);
    // A key that cannot be opened adds nothing, so a missing root gives an empty dump.
    if (!key)
        return;
    out += "[" + path + "]\n";
    for (const std::string& name : key->ValueNames()) {
        auto value = key->GetValue(name);
        // The unnamed default value prints as @.
        out += "  " + (name.empty() ? std::string("@") : name) + " = ";
        if (!value)
            out += "?";
        else if (value->type == registry::ValueType::String)
            out += "\"" + value->string + "\"";
        else if (value->type == registry::ValueType::DWord)
            out += "dword:" + std::to_string(value->dword);
        else
            out += "(other)";
        out += "\n";
    }
    for (const std::string& child : key->SubkeyNames())
        DumpInto(path + "\\" + child, out);
}

} // namespace

std::string DumpClassesKey(const std::string& path) {
    std::string out;
    DumpInto(path, out);
    return out;
}

bool ClassesKeyExists(const std::string& path) {
    return Key::Open(Root::ClassesRoot, path).has_value();
}

std::string ClassesDefault(const std::string& path) {
    auto key = Key::Open(Root::ClassesRoot, path);
    if (!key)
        return "<none>";
    auto value = key->GetValue("");
    if (!value || value->type != registry::ValueType::String)
        return "<none>";
    return value->string;
}

} // namespace morvane::com::test
