/*
 * Converts between registry path text and its parts: key paths are split into checked names and
 * rejoined with backslashes, a full key name is split into a root and a path, and multi-string
 * values are packed into and out of their zero-terminated form. ParseKeyName runs SplitKeyPath and
 * then JoinKeyPath, so '/' separators and separators at either end never reach the path it
 * returns. Bad paths throw Error with BadPath.
 */
#include "platform/registry/names.h"

#include "platform/registry/fold.h"
#include "platform/registry/registry.h"

namespace morvane::registry {

namespace {

// The limit counts bytes, so a UTF-8 name can exceed it with fewer than 255 characters.
constexpr size_t kMaxKeyNameBytes = 255;

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

struct RootAlias {
    const char* name;
    Root root;
};

constexpr RootAlias kRootAliases[] = {
    {"HKEY_CURRENT_USER", Root::CurrentUser},   {"HKCU", Root::CurrentUser},
    {"HKEY_LOCAL_MACHINE", Root::LocalMachine}, {"HKLM", Root::LocalMachine},
    {"HKEY_CLASSES_ROOT", Root::ClassesRoot},   {"HKCR", Root::ClassesRoot},
};

} // namespace

std::vector<std::string> SplitKeyPath(std::string_view path) {
    // Trimming first turns "\A\B\" into "A\B", and a path made only of separators returns an empty
    // list, which is the root key.
    size_t begin = 0, end = path.size();
    while (begin < end && IsSeparator(path[begin]))
        ++begin;
    while (end > begin && IsSeparator(path[end - 1]))
        --end;
    std::vector<std::string> names;
    if (begin == end)
        return names;
    std::string_view rest = path.substr(begin, end - begin);
    // Each pass takes the text up to the next separator. For "A/B", the first pass gives "A" and
    // drops two bytes; the second gives "B" and stops at the end. "A\\B" gives an empty name and
    // throws.
    for (;;) {
        size_t sep = 0;
        while (sep < rest.size() && !IsSeparator(rest[sep]))
            ++sep;
        std::string_view name = rest.substr(0, sep);
        if (name.empty())
            throw Error(ErrorCode::BadPath,
                        "empty key name in registry path \"" + std::string(path) + "\"");
        if (name.find('\0') != std::string_view::npos)
            throw Error(ErrorCode::BadPath, "registry path contains a zero byte");
        if (name.size() > kMaxKeyNameBytes)
            throw Error(ErrorCode::BadPath, "key name longer than 255 bytes in registry path \"" +
                                                std::string(path) + "\"");
        names.emplace_back(name);
        if (sep == rest.size())
            break;
        rest.remove_prefix(sep + 1);
    }
    return names;
}

std::string JoinKeyPath(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) {
        if (!out.empty())
            out += '\\';
        out += n;
    }
    return out;
}

std::pair<Root, std::string> ParseKeyName(std::string_view fullName) {
    size_t sep = 0;
    while (sep < fullName.size() && !IsSeparator(fullName[sep]))
        ++sep;
    // The root part is compared against every alias spelling only after FoldName.
    std::string rootPart = FoldName(fullName.substr(0, sep));
    for (const auto& alias : kRootAliases) {
        if (rootPart == alias.name) {
            // The rest keeps its leading separator, and SplitKeyPath trims it. A bare "HKCU" gives
            // an empty path.
            std::string_view rest = sep < fullName.size() ? fullName.substr(sep) : "";
            return {alias.root, JoinKeyPath(SplitKeyPath(rest))};
        }
    }
    throw Error(ErrorCode::BadPath, "unknown registry root in \"" + std::string(fullName) +
                                        "\" (expected HKCU, HKLM, HKCR or their long names)");
}

const char* RootName(Root root) {
    switch (root) {
    case Root::CurrentUser:
        return "HKEY_CURRENT_USER";
    case Root::LocalMachine:
        return "HKEY_LOCAL_MACHINE";
    case Root::ClassesRoot:
        return "HKEY_CLASSES_ROOT";
    }
    // Reached only for a value outside the three enumerators.
    return "?";
}

std::string JoinMultiString(const std::vector<std::string>& strings) {
    std::string out;
    for (const auto& s : strings) {
        out += s;
        out += '\0';
    }
    // The closing zero means {"a","b"} gives "a\0b\0\0" and an empty list gives "\0".
    out += '\0';
    return out;
}

// A trace: "a\0\0b\0\0" loses its final zero and splits into "a", "" and "b". "\0\0" gives one
// empty string, while "\0" gives an empty list, so both results of JoinMultiString round-trip.
std::vector<std::string> SplitMultiString(std::string_view joined) {
    // The last zero ends the list; every string before it ends with a zero
    // of its own (a final string without one is taken as it is).
    if (!joined.empty() && joined.back() == '\0')
        joined.remove_suffix(1);
    std::vector<std::string> out;
    while (!joined.empty()) {
        size_t zero = joined.find('\0');
        if (zero == std::string_view::npos) {
            out.emplace_back(joined);
            break;
        }
        out.emplace_back(joined.substr(0, zero));
        joined.remove_prefix(zero + 1);
    }
    return out;
}

} // namespace morvane::registry
