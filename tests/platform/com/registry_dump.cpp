#include "tests/platform/com/registry_dump.h"

namespace morvane::com::test {

namespace {

using registry::Key;
using registry::Root;

void dumpInto(const std::string& path, std::string& out) {
    auto key = Key::open(Root::ClassesRoot, path);
    if (!key)
        return;
    out += "[" + path + "]\n";
    for (const std::string& name : key->valueNames()) {
        auto value = key->value(name);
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
    for (const std::string& child : key->subkeyNames())
        dumpInto(path + "\\" + child, out);
}

} // namespace

std::string dumpClassesKey(const std::string& path) {
    std::string out;
    dumpInto(path, out);
    return out;
}

bool classesKeyExists(const std::string& path) {
    return Key::open(Root::ClassesRoot, path).has_value();
}

std::string classesDefault(const std::string& path) {
    auto key = Key::open(Root::ClassesRoot, path);
    if (!key)
        return "<none>";
    auto value = key->value("");
    if (!value || value->type != registry::ValueType::String)
        return "<none>";
    return value->string;
}

} // namespace morvane::com::test
