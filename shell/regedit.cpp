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

std::optional<registry::Value> ReadValue(const Key& key, std::string_view name) {
    try {
        return key.GetValue(name);
    } catch (const registry::Error& e) {
        throw ERegistryException(e.what());
    }
}

std::string ShownName(std::string_view name) {
    return name.empty() ? "(default)" : "\"" + std::string(name) + "\"";
}

} // namespace

int32_t TRegedit::ReadInteger(std::string_view name, int32_t defaultValue) const {
    auto key = OpenForReading(false);
    if (!key)
        return defaultValue;
    auto value = ReadValue(*key, name);
    if (!value)
        return defaultValue;
    if (value->type != registry::ValueType::DWord)
        throw ERegistryException("invalid data type for registry value " + ShownName(name) +
                                 " in " + KeyName() + ": an integer was expected");
    return static_cast<int32_t>(value->dword);
}

bool TRegedit::ReadBool(std::string_view name, bool defaultValue) const {
    return ReadInteger(name, defaultValue ? 1 : 0) != 0;
}

std::string TRegedit::ReadString(std::string_view name, const std::string& defaultValue) const {
    auto key = OpenForReading(true);
    if (!key)
        return defaultValue;
    auto value = ReadValue(*key, name);
    if (!value)
        return defaultValue;
    if (value->type != registry::ValueType::String)
        throw ERegistryException("invalid data type for registry value " + ShownName(name) +
                                 " in " + KeyName() + ": a string was expected");
    return value->string;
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
