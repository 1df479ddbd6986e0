#include "shell/regedit.h"

#include <utility>

namespace morvane::shell {

using registry::ErrorCode;
using registry::Key;

TRegedit::TRegedit(std::string keyPath, Root root) : keyPath_(std::move(keyPath)), root_(root) {}

std::string TRegedit::KeyName() const {
    return keyPath_.empty() ? registry::RootName(root_)
                            : std::string(registry::RootName(root_)) + "\\" + keyPath_;
}

std::optional<Key> TRegedit::OpenForReading(bool create) const {
    try {
        return Key::Open(root_, keyPath_, Key::Access::Read, create);
    } catch (const registry::Error& e) {
        // A store that cannot be opened reads like a missing key: the
        // defaults apply, as when the key could not be opened at all.
        if (e.Code() == ErrorCode::Storage || e.Code() == ErrorCode::AccessDenied)
            return std::nullopt;
        throw ERegistryException(e.what());
    }
}

Key TRegedit::OpenForWriting() const {
    std::optional<Key> key;
    try {
        key = Key::Open(root_, keyPath_, Key::Access::ReadWrite, true);
    } catch (const registry::Error& e) {
        throw ERegistryException("cannot create registry key " + KeyName() + ": " + e.what());
    }
    if (!key)
        throw ERegistryException("cannot create registry key " + KeyName() + ": access denied (" +
                                 registry::HiveFolder(root_) + ")");
    return std::move(*key);
}

namespace {

std::string ShownName(std::string_view name) {
    return name.empty() ? "(default)" : "\"" + std::string(name) + "\"";
}

// The value NAME when it exists with the type WANTED. A value stored with
// another type (by hand, or by an older or foreign program) reads as absent,
// so one bad setting never stops a program; the next write of that value
// replaces it with the right type.
std::optional<registry::Value> ReadTyped(const Key& key, std::string_view name,
                                         registry::ValueType wanted) {
    try {
        auto value = key.GetValue(name);
        if (!value || value->type != wanted)
            return std::nullopt;
        return value;
    } catch (const registry::Error& e) {
        if (e.Code() == ErrorCode::WrongType)
            return std::nullopt;
        throw ERegistryException("cannot read registry value " + ShownName(name) + ": " + e.what());
    }
}

} // namespace

int32_t TRegedit::ReadInteger(std::string_view name, int32_t defaultValue) const {
    auto key = OpenForReading(false);
    if (!key)
        return defaultValue;
    auto value = ReadTyped(*key, name, registry::ValueType::DWord);
    return value ? static_cast<int32_t>(value->dword) : defaultValue;
}

bool TRegedit::ReadBool(std::string_view name, bool defaultValue) const {
    return ReadInteger(name, defaultValue ? 1 : 0) != 0;
}

std::string TRegedit::ReadString(std::string_view name, const std::string& defaultValue) const {
    auto key = OpenForReading(true);
    if (!key)
        return defaultValue;
    auto value = ReadTyped(*key, name, registry::ValueType::String);
    return value ? value->string : defaultValue;
}

void TRegedit::WriteInteger(std::string_view name, int32_t value) const {
    Key key = OpenForWriting();
    try {
        key.SetDWord(name, static_cast<uint32_t>(value));
    } catch (const registry::Error& e) {
        throw ERegistryException(e.what());
    }
}

void TRegedit::WriteBool(std::string_view name, bool value) const {
    WriteInteger(name, value ? 1 : 0);
}

void TRegedit::WriteString(std::string_view name, std::string_view value) const {
    Key key = OpenForWriting();
    try {
        key.SetString(name, value);
    } catch (const registry::Error& e) {
        throw ERegistryException(e.what());
    }
}

} // namespace morvane::shell
