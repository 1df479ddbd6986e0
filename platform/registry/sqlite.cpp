/*
 * Maps SQLite result codes to the registry's exceptions and implements stepping and column reads
 * for Use. Every failure goes through ThrowFor, which appends the connection's message when there
 * is one.
 */
#include "platform/registry/sqlite.h"

#include "platform/registry/damaged_hive.h"
#include "platform/registry/registry.h"

namespace morvane::registry::sql {

namespace {

// Damage codes become DamagedHiveError. Otherwise the primary code, which is the low byte with the
// extended bits dropped, decides the result: SQLITE_READONLY gives AccessDenied and anything else
// gives Storage.
[[noreturn]] void ThrowFor(sqlite3* db, int rc) {
    std::string what = std::string("registry database: ") + sqlite3_errstr(rc);
    if (db && sqlite3_errmsg(db))
        what += std::string(" (") + sqlite3_errmsg(db) + ")";
    int primary = rc & 0xFF;
    if (IsDamageCode(rc))
        throw DamagedHiveError(what);
    throw Error(primary == SQLITE_READONLY ? ErrorCode::AccessDenied : ErrorCode::Storage, what);
}

} // namespace

bool Use::Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    ThrowFor(sqlite3_db_handle(stmt_), rc);
}

void Use::Check(int rc) {
    if (rc != SQLITE_OK)
        ThrowFor(sqlite3_db_handle(stmt_), rc);
}

std::string Use::Text(int col) const {
    // The text is fetched before its byte count so that the count matches it. A NULL column reads
    // as an empty string.
    const auto* p = sqlite3_column_text(stmt_, col);
    int n = sqlite3_column_bytes(stmt_, col);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n))
             : std::string();
}

std::string Use::Blob(int col) const {
    const void* p = sqlite3_column_blob(stmt_, col);
    int n = sqlite3_column_bytes(stmt_, col);
    return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

} // namespace morvane::registry::sql
