// TRegedit: one registry key (root and path) with typed reads that fall back
// to a default and typed writes. Every call opens the key, does one read or
// one write and closes it again, so nothing stays open between calls.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/registry/registry.h"

namespace morvane::shell {

// A registry failure the caller cannot go on from: a key that cannot be
// created or written, or a store that fails while a value is read. It ends
// the current action.
class ERegistryException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TRegedit {
public:
    using Root = registry::Root;

    // KEYPATH like "SOFTWARE\Morvane\Ambrel", relative to ROOT (the current
    // user's or the local machine's).
    explicit TRegedit(std::string keyPath, Root root = Root::CurrentUser);

    const std::string& KeyPath() const { return keyPath_; }
    Root RootKey() const { return root_; }

    // The value when it exists, otherwise the default. A value stored with
    // another type reads as missing (the default); the next write of it
    // stores the right type. ReadInteger and ReadBool never create the key;
    // ReadString creates a missing key where this process may (the user's
    // settings), and returns the default where it may not.
    int32_t ReadInteger(std::string_view name, int32_t defaultValue) const;
    bool ReadBool(std::string_view name, bool defaultValue) const; // non-zero is true
    std::string ReadString(std::string_view name, const std::string& defaultValue) const;

    // Create the key when missing. Throw ERegistryException when the key
    // cannot be created or written.
    void WriteInteger(std::string_view name, int32_t value) const;
    void WriteBool(std::string_view name, bool value) const; // 1 or 0
    void WriteString(std::string_view name, std::string_view value) const;

private:
    std::optional<registry::Key> OpenForReading(bool create) const;
    registry::Key OpenForWriting() const;
    std::string KeyName() const;

    std::string keyPath_;
    Root root_;
};

} // namespace morvane::shell
