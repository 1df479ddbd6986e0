#include "platform/registry/hive.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/registry/damaged_hive.h"
#include "platform/registry/fold.h"
#include "platform/registry/registry.h"

namespace morvane::registry {

namespace fs = std::filesystem;

namespace {

constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 10000;
constexpr size_t kIdleHivesKept = 8;

std::string EnvOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string HomeFolder() {
    std::string home = EnvOrEmpty("HOME");
    if (!home.empty())
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

std::string ExecutableFolder() {
    static const std::string folder = [] {
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        return ec ? std::string(".") : exe.parent_path().string();
    }();
    return folder;
}

bool StatFile(const std::string& path, struct stat& st) {
    return ::stat(path.c_str(), &st) == 0;
}

// Whether this process could create the folder PATH (or write in it).
bool CanWriteFolder(fs::path folder) {
    std::error_code ec;
    while (!folder.empty()) {
        struct stat st {};
        if (StatFile(folder.string(), st))
            return S_ISDIR(st.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
        fs::path parent = folder.parent_path();
        if (parent == folder)
            break;
        folder = parent;
    }
    return false;
}

// An SQLite URI for PATH (percent-encoding what a URI path may not hold).
std::string FileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c <= 0x20 || c >= 0x7F) {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?" + query;
}

} // namespace

// The process-wide table of open hives, one per file.
struct HiveCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Hive>> hives;

    // Closed at exit, so the last connection of a hive folds its
    // write-ahead log back into the file and removes it.
    static HiveCache& Instance() {
        static HiveCache cache;
        return cache;
    }

    // A cached hive that still is the file at PATH, opened by this process.
    std::shared_ptr<Hive> Find(const std::string& path, bool needWrite) {
        auto it = hives.find(path);
        if (it == hives.end())
            return nullptr;
        struct stat st {};
        const auto& hive = it->second;
        if (!StatFile(path, st) || st.st_dev != hive->dev_ || st.st_ino != hive->ino_ ||
            hive->pid_ != ::getpid() || (needWrite && !hive->readWrite_) || hive->damaged_) {
            hives.erase(it);
            return nullptr;
        }
        return hive;
    }

    void Insert(const std::shared_ptr<Hive>& hive) {
        // Forget hives nobody uses whose files are gone, and keep only a few
        // idle ones, so a process that moves between registry folders (tests)
        // does not hold every file it ever opened.
        size_t idle = 0;
        for (auto it = hives.begin(); it != hives.end();) {
            struct stat st {};
            bool unused = it->second.use_count() == 1;
            if (unused && (!StatFile(it->first, st) || ++idle > kIdleHivesKept))
                it = hives.erase(it);
            else
                ++it;
        }
        hives[hive->Path()] = hive;
    }

    // Damaged hive files this process may not move aside, by path: they read
    // as empty hives while they stay as they were found.
    std::map<std::string, FileIdentity> unreadable;

    // Opens the hive file PATH of KIND (CREATE: making it when missing). A
    // damaged file is moved aside and, with CREATE, a fresh one made; one
    // this process may not move is left alone and reads as an empty hive.
    // Either way the program gets a notice. nullptr when there is no file.
    std::shared_ptr<Hive> Open(const std::string& path, HiveKind kind, bool create) {
        // More than one round only when other processes replace the file
        // at the same moment.
        for (int round = 0; round < 5; ++round) {
            auto found = FileIdentity::Of(path);
            if (!found && !create)
                return nullptr; // no file yet: an empty hive
            if (found) {
                auto known = unreadable.find(path);
                if (known != unreadable.end() && known->second.Unchanged(*found))
                    return nullptr;
            }
            try {
                std::shared_ptr<Hive> hive(new Hive(path, create || Hive::Writable(kind)));
                Insert(hive);
                return hive;
            } catch (const DamagedHiveError&) {
                if (!found)
                    throw; // made damaged by another process as we opened it
                if (!Hive::Writable(kind)) {
                    unreadable[path] = *found;
                    NoteHiveUnreadable(kind, path, "this user may not change it");
                    return nullptr;
                }
                auto keptAs = SetDamagedHiveAside(path, *found);
                if (!keptAs) {
                    unreadable[path] = *found;
                    NoteHiveUnreadable(kind, path, keptAs.Message());
                    return nullptr;
                }
                if (!keptAs->empty())
                    NoteHiveSetAside(kind, path, *keptAs);
            }
        }
        throw Error(ErrorCode::Storage,
                    "registry hive " + path + ": the file keeps being replaced by damaged ones");
    }
};

void Hive::CloseUnused() {
    auto& cache = HiveCache::Instance();
    std::lock_guard lock(cache.mutex);
    for (auto it = cache.hives.begin(); it != cache.hives.end();) {
        if (it->second.use_count() == 1)
            it = cache.hives.erase(it);
        else
            ++it;
    }
}

std::string Hive::Folder(HiveKind kind) {
    std::string dir = EnvOrEmpty("MORVANE_REGISTRY_DIR");
    if (!dir.empty())
        return dir;
    if (kind == HiveKind::User) {
        std::string config = EnvOrEmpty("XDG_CONFIG_HOME");
        if (config.empty() || config.front() != '/')
            config = HomeFolder() + "/.config";
        return config + "/morvane";
    }
    return (fs::path(ExecutableFolder()) / ".." / "share" / "morvane" / "registry")
        .lexically_normal()
        .string();
}

std::string Hive::FilePath(HiveKind kind) {
    std::string dir = Folder(kind);
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir + (kind == HiveKind::User ? "/user.db" : "/machine.db");
}

bool Hive::Writable(HiveKind kind) {
    std::string path = FilePath(kind);
    struct stat st {};
    std::string dir = fs::path(path).parent_path().string();
    if (StatFile(path, st))
        return ::access(path.c_str(), W_OK) == 0 && ::access(dir.c_str(), W_OK | X_OK) == 0;
    return CanWriteFolder(dir);
}

std::shared_ptr<Hive> Hive::ForReading(HiveKind kind) {
    std::string path = FilePath(kind);
    auto& cache = HiveCache::Instance();
    std::lock_guard lock(cache.mutex);
    if (auto hive = cache.Find(path, false))
        return hive;
    return cache.Open(path, kind, false);
}

std::shared_ptr<Hive> Hive::ForWriting(HiveKind kind) {
    if (!Writable(kind))
        return nullptr;
    std::string path = FilePath(kind);
    auto& cache = HiveCache::Instance();
    std::lock_guard lock(cache.mutex);
    if (auto hive = cache.Find(path, true))
        return hive;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (ec)
        throw Error(ErrorCode::Storage, "cannot create the registry folder " +
                                            fs::path(path).parent_path().string() + ": " +
                                            ec.message());
    return cache.Open(path, kind, true);
}

Hive::Hive(std::string path, bool readWrite)
    : path_(std::move(path)), readWrite_(readWrite), pid_(::getpid()) {
    OpenConnection();
}

Hive::~Hive() {
    // A connection inherited through fork() belongs to the parent: closing it
    // here could checkpoint or remove the parent's write-ahead log.
    if (pid_ != ::getpid()) {
        for (auto& [sql, stmt] : statements_)
            (void)stmt.release();
        (void)db_.release();
    }
    statements_.clear();
}

namespace {

// What keeps PATH from being a hive file, or null when nothing does (a
// regular file, or nothing there yet).
const char* NotAHiveFile(const std::string& path) {
    struct stat st {};
    if (!StatFile(path, st) || S_ISREG(st.st_mode))
        return nullptr;
    if (S_ISDIR(st.st_mode))
        return "is a folder";
    if (S_ISFIFO(st.st_mode))
        return "is a FIFO";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return "is a device";
    if (S_ISSOCK(st.st_mode))
        return "is a socket";
    return "is not a regular file";
}

} // namespace

void Hive::OpenConnection() {
    // SQLite would take a device for an empty database and lose every
    // write, and says only "unable to open" for a folder: name the cause.
    if (const char* why = NotAHiveFile(path_))
        throw Error(ErrorCode::Storage,
                    "registry hive " + path_ + " " + why + ", not a file; move it out of the way");
    sqlite3* raw = nullptr;
    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    std::string name;
    if (readWrite_) {
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        name = FileUri(path_, "mode=rwc");
    } else {
        flags |= SQLITE_OPEN_READONLY;
        // A hive we cannot write, in a folder we cannot write, without a
        // write-ahead log: nobody is writing it (its owner would have left
        // the log there), and SQLite could not make its shared-memory file,
        // so read it as an unchanging file.
        std::string dir = fs::path(path_).parent_path().string();
        struct stat st {};
        bool noLog = !StatFile(path_ + "-wal", st);
        bool immutable = noLog && ::access(dir.c_str(), W_OK) != 0;
        name = FileUri(path_, immutable ? "mode=ro&immutable=1" : "mode=ro");
    }
    int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    db_.reset(raw);
    if (rc != SQLITE_OK)
        Fail(rc, "cannot open");
    sqlite3_extended_result_codes(db_.get(), 1);
    sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);

    struct stat st {};
    if (StatFile(path_, st)) {
        dev_ = st.st_dev;
        ino_ = st.st_ino;
    }
    CheckReadable();
    Exec("PRAGMA foreign_keys=ON");
    if (readWrite_) {
        // The write-ahead log lets readers go on while one process writes,
        // and a process killed mid-write leaves only an incomplete log frame
        // behind, which the next opener ignores. NORMAL synchronisation keeps
        // every committed write across a killed process (the log is in the
        // system's cache); only a power loss could undo the last commits,
        // never corrupt the file.
        SwitchToWriteAheadLog();
        Exec("PRAGMA synchronous=NORMAL");
        EnsureSchema();
    }
}

void Hive::CheckReadable() {
    // Every page of the file is read once, so a damaged file is found here,
    // on opening, rather than by some later read or write halfway through.
    // Hives are small; this costs a few milliseconds per process.
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db_.get(), "PRAGMA quick_check(1)", -1, &raw, nullptr);
    sql::Statement check(raw);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(raw);
    if (rc != SQLITE_ROW)
        Fail(rc, "cannot read the file");
    const auto* result = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    if (!result || std::strcmp(result, "ok") != 0)
        throw DamagedHiveError("registry hive " + path_ + ": the file is damaged (" +
                               (result ? result : "no result") + ")");
}

void Hive::SwitchToWriteAheadLog() {
    // Switching takes the file's exclusive lock. While another process sets
    // up the same file (two programs starting on a new hive), SQLite answers
    // "busy" at once instead of waiting, so wait here as for any other lock.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        int rc = sqlite3_exec(db_.get(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            return;
        int primary = rc & 0xFF;
        if ((primary != SQLITE_BUSY && primary != SQLITE_LOCKED) ||
            std::chrono::steady_clock::now() >= deadline)
            Fail(rc, "cannot switch to the write-ahead log");
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

void Hive::Exec(const char* sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, &message);
    std::string text = message ? message : "";
    sqlite3_free(message);
    if (rc != SQLITE_OK)
        Fail(rc, std::string(sql) + (text.empty() ? "" : ": " + text));
}

void Hive::EnsureSchema() {
    Write([&] {
        int64_t version = 0;
        {
            sql::Use q(Statement("PRAGMA user_version"));
            if (q.Step())
                version = q.Integer(0);
        }
        if (version > kSchemaVersion)
            throw Error(ErrorCode::Storage, "registry hive " + path_ +
                                                " was written by a newer version (format " +
                                                std::to_string(version) + ")");
        if (version == kSchemaVersion)
            return;
        // Keys hold their name and full path as first written and the folded
        // path, unique, by which they are found. Ids are never reused, so a
        // key object of a deleted key never reaches a new key of that name.
        Exec("CREATE TABLE IF NOT EXISTS keys("
             " id INTEGER PRIMARY KEY AUTOINCREMENT,"
             " parent INTEGER,"
             " name TEXT NOT NULL,"
             " path TEXT NOT NULL,"
             " fold TEXT NOT NULL UNIQUE)");
        Exec("CREATE INDEX IF NOT EXISTS keys_parent ON keys(parent)");
        Exec("CREATE TABLE IF NOT EXISTS vals("
             " key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,"
             " fold TEXT NOT NULL,"
             " name TEXT NOT NULL,"
             " type INTEGER NOT NULL,"
             " data BLOB,"
             " PRIMARY KEY(key, fold)) WITHOUT ROWID");
        Exec(
            "INSERT OR IGNORE INTO keys(id, parent, name, path, fold) VALUES(1, NULL, '', '', '')");
        Exec("PRAGMA user_version=1");
    });
    haveTables_ = true;
}

sqlite3_stmt* Hive::Statement(const char* sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end())
        return it->second.get();
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    sql::Statement stmt(raw);
    if (rc != SQLITE_OK)
        Fail(rc, "cannot prepare a statement");
    return statements_.emplace(sql, std::move(stmt)).first->second.get();
}

void Hive::Fail(int rc, std::string_view doing) const {
    std::string what = "registry hive " + path_ + ": " + std::string(doing) + ": ";
    int primary = rc & 0xFF;
    switch (primary) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        what += "the hive stayed locked by another process for more than " +
                std::to_string(kBusyTimeoutMs / 1000) + " s";
        break;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        what += "the file is not a readable registry hive (damaged or not a database)";
        damaged_ = true;
        throw DamagedHiveError(what);
    default:
        what += sqlite3_errstr(rc);
        if (db_ && sqlite3_errcode(db_.get()) == rc && sqlite3_errmsg(db_.get()))
            what += std::string(" (") + sqlite3_errmsg(db_.get()) + ")";
        break;
    }
    throw Error(primary == SQLITE_READONLY ? ErrorCode::AccessDenied : ErrorCode::Storage, what);
}

namespace {

// Adds the hive's name to errors raised by a statement.
[[noreturn]] void RethrowWithPath(const Error& e, const std::string& path) {
    std::string what = e.what();
    const std::string prefix = "registry database: ";
    if (what.compare(0, prefix.size(), prefix) == 0)
        what = "registry hive " + path + ": " + what.substr(prefix.size());
    if (dynamic_cast<const DamagedHiveError*>(&e))
        throw DamagedHiveError(what);
    throw Error(e.Code(), what);
}

} // namespace

void Hive::Write(const std::function<void()>& body) {
    RunTransaction(Transaction::Write, body);
}

void Hive::Read(const std::function<void()>& body) {
    RunTransaction(Transaction::Read, body);
}

void Hive::RunTransaction(Transaction kind, const std::function<void()>& body) {
    std::lock_guard lock(mutex_);
    if (inTransaction_) {
        body(); // part of the transaction that is running
        return;
    }
    if (kind == Transaction::Write && !readWrite_)
        throw Error(ErrorCode::AccessDenied, "registry hive " + path_ + " is read-only");
    try {
        sql::Use(Statement(kind == Transaction::Write ? "BEGIN IMMEDIATE" : "BEGIN")).Run();
    } catch (const Error& e) {
        RethrowWithPath(e, path_);
    }
    inTransaction_ = true;
    try {
        body();
        sql::Use(Statement("COMMIT")).Run();
        inTransaction_ = false;
    } catch (const Error& e) {
        if (dynamic_cast<const DamagedHiveError*>(&e))
            damaged_ = true; // the next opening looks at the file again
        (void)sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        inTransaction_ = false;
        RethrowWithPath(e, path_);
    } catch (...) {
        (void)sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        inTransaction_ = false;
        throw;
    }
}

std::optional<Hive::KeyRow> Hive::FindKey(std::string_view foldedPath) {
    if (!haveTables_) {
        // A hive file that was never given its tables is an empty hive.
        sql::Use q(Statement("SELECT count(*) FROM sqlite_master WHERE name='keys'"));
        haveTables_ = q.Step() && q.Integer(0) > 0;
        if (!haveTables_)
            return std::nullopt;
    }
    sql::Use q(Statement("SELECT id, path FROM keys WHERE fold=?1"));
    q.Bind(1, foldedPath);
    if (!q.Step())
        return std::nullopt;
    return KeyRow{q.Integer(0), q.Text(1)};
}

Hive::KeyRow Hive::CreateKey(const std::vector<std::string>& names) {
    KeyRow row{kRootId, ""};
    std::string fold;
    for (const auto& name : names) {
        if (!fold.empty())
            fold += '\\';
        fold += FoldName(name);
        if (auto found = FindKey(fold)) {
            row = *found;
            continue;
        }
        std::string path = row.path.empty() ? name : row.path + "\\" + name;
        sql::Use ins(
            Statement("INSERT INTO keys(parent, name, path, fold) VALUES(?1, ?2, ?3, ?4)"));
        ins.Bind(1, row.id).Bind(2, name).Bind(3, path).Bind(4, fold).Run();
        row = KeyRow{sqlite3_last_insert_rowid(db_.get()), std::move(path)};
    }
    return row;
}

bool Hive::KeyExists(int64_t id) {
    sql::Use q(Statement("SELECT 1 FROM keys WHERE id=?1"));
    q.Bind(1, id);
    return q.Step();
}

} // namespace morvane::registry
