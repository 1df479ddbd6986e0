// Owned SQLite handles for the hive files: a connection and prepared
// statements that reset themselves after every use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

namespace morvane::registry::sql {

struct ConnectionDeleter {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionDeleter>;

struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// One use of a prepared statement: binds, steps, reads columns; the
// statement is reset and its bindings cleared when the use ends, so a cached
// statement never keeps a read transaction open.
class Use {
public:
    explicit Use(sqlite3_stmt* stmt) noexcept : stmt_(stmt) {}
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    ~Use() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

    Use& Bind(int index, int64_t v) {
        Check(sqlite3_bind_int64(stmt_, index, v));
        return *this;
    }
    Use& Bind(int index, std::string_view v) {
        Check(sqlite3_bind_text(stmt_, index, v.data(), static_cast<int>(v.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Use& BindBlob(int index, std::string_view v) {
        Check(sqlite3_bind_blob(stmt_, index, v.data(), static_cast<int>(v.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Use& BindNull(int index) {
        Check(sqlite3_bind_null(stmt_, index));
        return *this;
    }

    // True while a row is available; throws on failure.
    bool Step();
    // Runs a statement that returns no rows.
    void Run() {
        while (Step()) {
        }
    }

    int64_t Integer(int col) const { return sqlite3_column_int64(stmt_, col); }
    std::string Text(int col) const;
    std::string Blob(int col) const;
    int Type(int col) const { return sqlite3_column_type(stmt_, col); }

private:
    void Check(int rc);
    sqlite3_stmt* stmt_;
};

} // namespace morvane::registry::sql
