// Hive files that are not readable databases (overwritten, truncated,
// garbage): the error that tells them apart, moving such a file aside under
// a name that says so, and the notices a program shows about it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/errors/result.h"
#include "platform/registry/registry.h"

namespace morvane::registry {

enum class HiveKind;

// The file is not a readable hive (SQLite found no database, or a damaged
// one). Code Storage, so callers that know only Error see a storage failure.
class DamagedHiveError : public Error {
public:
    explicit DamagedHiveError(const std::string& what) : Error(ErrorCode::Storage, what) {}
};

// Whether an SQLite result code says the file is damaged or no database.
bool IsDamageCode(int sqliteCode);

// Which file a path named when it was found damaged, so it is recognised
// while it stays the same and never confused with a fresh file of that name.
struct FileIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t modifiedNs = 0;

    static std::optional<FileIdentity> Of(const std::string& path);
    bool SameFile(const FileIdentity& other) const { return dev == other.dev && ino == other.ino; }
    bool Unchanged(const FileIdentity& other) const {
        return SameFile(other) && size == other.size && modifiedNs == other.modifiedNs;
    }
};

// Moves the damaged hive file PATH, with its write-ahead log and index, to
// PATH.damaged-YYYYMMDD-HHMMSS (local time; "-2", "-3", ... added when that
// name is taken), if PATH still is the file DAMAGED. Nothing is deleted or
// overwritten. Processes doing this at once take turns on the folder's lock.
// Returns the name the file is kept under; "" when PATH is no longer that
// file (another process moved it first); why, when it cannot be moved.
errors::Result<std::string> SetDamagedHiveAside(const std::string& path,
                                                const FileIdentity& damaged);

// The notice texts, queued for TakeHiveNotices().
void NoteHiveSetAside(HiveKind kind, const std::string& path, const std::string& keptAs);
void NoteHiveUnreadable(HiveKind kind, const std::string& path, const std::string& reason);

} // namespace morvane::registry
