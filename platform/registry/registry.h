// The registry store: keys and typed values in one SQLite database per hive.
//
// Roots: HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE are hives of their own;
// HKEY_CLASSES_ROOT is a merged view of HKCU\Software\Classes over
// HKLM\Software\Classes (reads look at the user's classes first, writes go to
// the machine's classes when that hive is writable, else to the user's).
// Key and value names are case-insensitive and keep the case first written.
// A value named "" is the key's default value.
//
// Location: MORVANE_REGISTRY_DIR puts every hive in that folder; otherwise the
// user hive is $XDG_CONFIG_HOME/morvane/ (~/.config/morvane/) and the machine
// hive is <prefix>/share/morvane/registry/ beside the running program.
//
// Every write is one transaction; two processes writing one hive at once lose
// nothing, and a process killed in the middle of a write leaves the hive
// readable with every completed write intact.
//
// A hive file found damaged on opening (not a database, truncated, garbage)
// is kept aside as <file>.damaged-YYYYMMDD-HHMMSS, never deleted, and a fresh
// hive starts in its place; reads go on with nothing found (the callers'
// defaults). One that this process may not change is left as it is and
// reads as empty. Either way TakeHiveNotices() has a text for the user.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::registry {

enum class Root { CurrentUser, LocalMachine, ClassesRoot };

enum class ValueType : uint32_t { DWord = 4, String = 1, MultiString = 7, Binary = 3 };

// What went wrong, as a caller may need to tell it apart.
enum class ErrorCode {
    NotFound,     // key or value does not exist
    WrongType,    // the value exists with another type than the one read
    AccessDenied, // the hive cannot be written (or created) by this process
    BadPath,      // a key path that cannot be parsed
    Storage,      // the database failed (disk full, corrupt file, ...)
};

class Error : public std::runtime_error {
public:
    Error(ErrorCode code, const std::string& what) : std::runtime_error(what), code_(code) {}
    ErrorCode Code() const noexcept { return code_; }

private:
    ErrorCode code_;
};

struct Value {
    ValueType type = ValueType::String;
    uint32_t dword = 0;               // DWord
    std::string string;               // String (UTF-8)
    std::vector<std::string> strings; // MultiString
    std::vector<uint8_t> binary;      // Binary
};

// Parses "HKCU\SOFTWARE\Morvane\Ambrel", "HKEY_CURRENT_USER/SOFTWARE/..." and
// the like into a root and a path (backslash-separated, no leading or
// trailing separator). Throws Error(BadPath).
std::pair<Root, std::string> ParseKeyName(std::string_view fullName);
const char* RootName(Root root); // "HKEY_CURRENT_USER", ...

// The multi-string wire form: each string followed by a zero, then one more
// zero ("a\0b\0\0"); an empty list is "\0".
std::string JoinMultiString(const std::vector<std::string>& strings);
std::vector<std::string> SplitMultiString(std::string_view joined);

// An open key. One Key object is used by one thread at a time; any number of
// Key objects may be used by different threads at once.
class Key {
public:
    enum class Access { Read, ReadWrite };

    // Opens ROOT\PATH ('\' or '/' between names). Without create, a missing
    // key gives std::nullopt. With create, missing keys on the path are made
    // where this process may write; where it may not, an existing key is
    // still opened for reading and a missing one gives std::nullopt.
    // ReadWrite gives std::nullopt when the hive cannot be written by this
    // process (AccessDenied is not thrown). Looking never creates a hive file.
    // Throws Error(Storage) when the database cannot be used, Error(BadPath).
    static std::optional<Key> Open(Root root, std::string_view path, Access access = Access::Read,
                                   bool create = false);

    Key(Key&&) noexcept;
    Key& operator=(Key&&) noexcept;
    ~Key();

    Root GetRoot() const;
    const std::string& Path() const; // as first written

    // Reads. Throw Error(NotFound) or Error(WrongType).
    bool HasValue(std::string_view name) const;
    std::optional<Value> GetValue(std::string_view name) const; // nullopt when missing
    uint32_t ReadDWord(std::string_view name) const;
    std::string ReadString(std::string_view name) const;
    std::vector<std::string> ReadMultiString(std::string_view name) const;
    std::vector<uint8_t> ReadBinary(std::string_view name) const;

    // Writes (each is one transaction). Throw Error(AccessDenied) on a key
    // opened for reading or an unwritable hive.
    void SetValue(std::string_view name, const Value& value);
    void SetDWord(std::string_view name, uint32_t value);
    void SetString(std::string_view name, std::string_view value);
    void SetMultiString(std::string_view name, const std::vector<std::string>& value);
    void SetBinary(std::string_view name, const std::vector<uint8_t>& value);
    bool DeleteValue(std::string_view name); // false when it did not exist

    // Children, in the case first written, sorted case-insensitively.
    std::vector<std::string> SubkeyNames() const;
    std::vector<std::string> ValueNames() const;

    // Deletes a direct subkey that has no subkeys of its own (false when it
    // has, or does not exist), or a whole subtree.
    bool DeleteSubkey(std::string_view name);
    bool DeleteTree(std::string_view name); // name "" deletes everything below this key

private:
    struct Impl;
    explicit Key(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Deletes ROOT\PATH with all it holds; false when it did not exist.
bool DeleteKeyTree(Root root, std::string_view path);

// The folder holding the hive files of ROOT (for messages and tests).
std::string HiveFolder(Root root);

// Closes this process's connections to hive files that no open key uses
// (they reopen on demand), so their write-ahead logs are folded back into the
// files. Connections also close at exit; call this before handing a hive to
// a process of another user, or before copying hive files.
void CloseHives();

// The notices about damaged hive files found since the last call, in the
// order found, each once: what was damaged, where, and where its copy is
// kept. Programs show them to the user.
std::vector<std::string> TakeHiveNotices();

} // namespace morvane::registry
