#include "shell/regedit.h"

#include <utility>

namespace morvane::shell {

using registry::ErrorCode;
using registry::Key;

TRegedit::TRegedit(std::string keyPath, Root root) : keyPath_(std::move(keyPath)), root_(root) {}

std::string TRegedit::keyName() const {
    return keyPath_.empty() ? registry::rootName(root_)
                            : std::string(registry::rootName(root_)) + "\\" + keyPath_;
}

std::optional<Key> TRegedit::openForReading(bool create) const {
    try {
        return Key::open(root_, keyPath_, Key::Access::Read, create);
    } catch (const registry::Error& e) {
        // A store that cannot be opened reads like a missing key: the
        // defaults apply, as when the key could not be opened at all.
        if (e.code() == ErrorCode::Storage || e.code() == ErrorCode::AccessDenied)
            return std::nullopt;
        throw ERegistryException(e.what());
    }
}

Key TRegedit::openForWriting() const {
    std::optional<Key> key;
    try {
        key = Key::open(root_, keyPath_, Key::Access::ReadWrite, true);
    } catch (const registry::Error& e) {
        throw ERegistryException("cannot create registry key " + keyName() + ": " + e.what());
    }
    if (!key)
        throw ERegistryException("cannot create registry key " + keyName() + ": access denied (" +
                                 registry::hiveFolder(root_) + ")");
    return std::move(*key);
}

namespace {

std::optional<registry::Value> readValue(const Key& key, std::string_view name) {
    try {
        return key.value(name);
    } catch (const registry::Error& e) {
        throw ERegistryException(e.what());
    }
}

std::string shownName(std::string_view name) {
    return name.empty() ? "(default)" : "\"" + std::string(name) + "\"";
}

} // namespace

int32_t TRegedit::ReadInteger(std::string_view name, int32_t defaultValue) const {
    auto key = openForReading(false);
    if (!key)
        return defaultValue;
    auto value = readValue(*key, name);
    if (!value)
        return defaultValue;
    if (value->type != registry::ValueType::DWord)
        throw ERegistryException("invalid data type for registry value " + shownName(name) +
                                 " in " + keyName() + ": an integer was expected");
    return static_cast<int32_t>(value->dword);
}

bool TRegedit::ReadBool(std::string_view name, bool defaultValue) const {
    return ReadInteger(name, defaultValue ? 1 : 0) != 0;
}

std::string TRegedit::ReadString(std::string_view name, const std::string& defaultValue) const {
    auto key = openForReading(true);
    if (!key)
        return defaultValue;
    auto value = readValue(*key, name);
    if (!value)
        return defaultValue;
    if (value->type != registry::ValueType::String)
        throw ERegistryException("invalid data type for registry value " + shownName(name) +
                                 " in " + keyName() + ": a string was expected");
    return value->string;
}

void TRegedit::WriteInteger(std::string_view name, int32_t value) const {
    Key key = openForWriting();
    try {
        key.setDWord(name, static_cast<uint32_t>(value));
    } catch (const registry::Error& e) {
        throw ERegistryException(e.what());
    }
}

void TRegedit::WriteBool(std::string_view name, bool value) const {
    WriteInteger(name, value ? 1 : 0);
}

void TRegedit::WriteString(std::string_view name, std::string_view value) const {
    Key key = openForWriting();
    try {
        key.setString(name, value);
    } catch (const registry::Error& e) {
        throw ERegistryException(e.what());
    }
}

} // namespace morvane::shell
