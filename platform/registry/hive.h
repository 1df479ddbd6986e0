// One hive file: its SQLite connection, shared by every key of the process
// that lives in that file, with its prepared statements and its lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "platform/registry/sqlite.h"

namespace morvane::registry {

enum class HiveKind { User, Machine };

class Hive {
public:
    // The hive file of KIND, as the environment names it now
    // (MORVANE_REGISTRY_DIR, XDG_CONFIG_HOME, HOME, the program's folder).
    static std::string FilePath(HiveKind kind);
    static std::string Folder(HiveKind kind);

    // The process-wide connection to the hive file of KIND. For reading,
    // nullptr when the file does not exist yet (an empty hive; nothing is
    // created). For writing, nullptr when this process may not write there;
    // the folder and file are created as needed. Throws Error(Storage).
    static std::shared_ptr<Hive> ForReading(HiveKind kind);
    static std::shared_ptr<Hive> ForWriting(HiveKind kind);

    // Closes the connections no key holds.
    static void CloseUnused();

    // Whether this process can write the hive file of KIND (or create it).
    static bool Writable(HiveKind kind);

    Hive(const Hive&) = delete;
    Hive& operator=(const Hive&) = delete;
    ~Hive();

    const std::string& Path() const { return path_; }
    bool CanWrite() const { return readWrite_; }

    // Runs `body` under the hive's lock inside one transaction: a write
    // transaction (BEGIN IMMEDIATE, waiting for other writers) or a read
    // snapshot. Rolls back when `body` throws.
    void Write(const std::function<void()>& body);
    void Read(const std::function<void()>& body);

    // A cached prepared statement; use it only inside read() or write().
    sqlite3_stmt* Statement(const char* sql);

    // Rows changed by the last statement.
    int Changes() const { return sqlite3_changes(db_.get()); }

    // Throws the Error that fits an SQLite result code (DamagedHiveError for
    // a damaged file or one that is no database).
    [[noreturn]] void Fail(int rc, std::string_view doing) const;

    // Key rows. The root key has id kRootId and path "".
    static constexpr int64_t kRootId = 1;
    struct KeyRow {
        int64_t id = 0;
        std::string path; // names as first written, joined with backslashes
    };
    std::optional<KeyRow> FindKey(std::string_view foldedPath);
    // Finds or makes every key on the path (inside write()).
    KeyRow CreateKey(const std::vector<std::string>& names);
    bool KeyExists(int64_t id);

private:
    Hive(std::string path, bool readWrite);
    enum class Transaction { Read, Write };
    // Write and Read: one transaction of KIND around `body`, or `body` alone
    // inside one that is already running.
    void RunTransaction(Transaction kind, const std::function<void()>& body);
    void OpenConnection();
    void CheckReadable();
    void SwitchToWriteAheadLog();
    void EnsureSchema();
    void Exec(const char* sql);

    std::string path_;
    bool readWrite_;
    pid_t pid_;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    sql::Connection db_;
    std::map<std::string, sql::Statement> statements_;
    std::recursive_mutex mutex_;
    bool inTransaction_ = false;
    bool haveTables_ = false;
    // Set when a statement found the file damaged: the cache then drops
    // this connection, and the next opening checks the file again.
    mutable std::atomic<bool> damaged_{false};

    friend struct HiveCache;
};

} // namespace morvane::registry
