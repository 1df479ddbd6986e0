/*
 * Recognises damaged SQLite hive files, moves one aside under a fresh name, and queues notices
 * about it for the program to show. SetDamagedHiveAside locks the folder, checks by device and
 * inode that the path still names the damaged file, finds a free name, renames the -wal and -shm
 * companions before the main file, and syncs the folder. The notice functions add texts to a
 * mutex-guarded process-wide list that TakeHiveNotices empties.
 */
#include "platform/registry/damaged_hive.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/registry/hive.h"

namespace morvane::registry {

namespace {

struct Notices {
    std::mutex mutex;
    std::vector<std::string> texts;

    static Notices& Instance() {
        // Created on first use, which C++ makes thread-safe; the mutex guards texts.
        static Notices notices;
        return notices;
    }
    void Add(std::string text) {
        std::lock_guard lock(mutex);
        texts.push_back(std::move(text));
    }
};

const char* FileWord(HiveKind kind) {
    return kind == HiveKind::User ? "Your settings file " : "The installation's settings file ";
}

// A descriptor closed on destruction.
class OwnedFd {
public:
    explicit OwnedFd(int fd) : fd_(fd) {}
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

std::string LocalTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // The fixed format fills 15 characters plus the terminator, well within the 32-byte buffer.
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat counts a dangling link as taken too.
    return ::lstat(path.c_str(), &st) == 0;
}

const char* const kCompanions[] = {"-wal", "-shm"};

// A name for the copy that neither it nor its companions' names are taken.
std::optional<std::string> FreeAsideName(const std::string& path) {
    // Tries base, then base-2 up to base-999; a name counts as taken when it or its -wal or -shm
    // name exists.
    const std::string base = path + ".damaged-" + LocalTimestamp();
    for (int n = 1; n < 1000; ++n) {
        std::string name = n == 1 ? base : base + "-" + std::to_string(n);
        bool taken = Exists(name);
        for (const char* suffix : kCompanions)
            taken = taken || Exists(name + suffix);
        if (!taken)
            return name;
    }
    return std::nullopt;
}

// rename() that fails with EEXIST instead of replacing TO.
int RenameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // Any failure other than an unsupported flag is returned as it is, errno intact.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without that flag: our processes hold the folder's lock
    // while they do this, so looking first is enough.
    if (Exists(to)) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
}

} // namespace

bool IsDamageCode(int sqliteCode) {
    // Extended result codes keep the primary code in the low byte, so an extended corruption code
    // also counts.
    const int primary = sqliteCode & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::optional<FileIdentity> FileIdentity::Of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    // Modification time in whole nanoseconds since the epoch.
    return FileIdentity{st.st_dev, st.st_ino, st.st_size,
                        static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

errors::Result<std::string> SetDamagedHiveAside(const std::string& path,
                                                const FileIdentity& damaged) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    OwnedFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) {
        // Blocks until the lock is free, retrying on signals; it is released when dir closes on
        // return. Without the folder descriptor the move proceeds unlocked.
        while (::flock(dir.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    auto now = FileIdentity::Of(path);
    // SameFile compares only device and inode, so a damaged file that grew or was touched since is
    // still moved.
    if (!now || !now->SameFile(damaged))
        return std::string(); // another process has moved it already
    auto aside = FreeAsideName(path);
    if (!aside)
        return errors::Fail("no free name to keep it under");
    // The log goes first: a fresh file of the old name must never meet the
    // damaged file's log, which SQLite would replay into it.
    for (const char* suffix : kCompanions) {
        const std::string from = path + suffix;
        // A companion that does not exist is skipped.
        if (Exists(from) && RenameWithoutReplacing(from, *aside + suffix) != 0)
            return errors::Fail("cannot move " + from + ": " + std::strerror(errno));
    }
    if (RenameWithoutReplacing(path, *aside) != 0)
        return errors::Fail("cannot move it: " + std::string(std::strerror(errno)));
    if (dir.get() >= 0)
        (void)::fsync(dir.get());
    return *aside;
}

void NoteHiveSetAside(HiveKind kind, const std::string& path, const std::string& keptAs) {
    Notices::Instance().Add(std::string(FileWord(kind)) + path +
                            " was damaged and could not be read. It has been kept as " + keptAs +
                            ", and a new settings file is started: the settings are back to "
                            "their defaults.");
}

void NoteHiveUnreadable(HiveKind kind, const std::string& path, const std::string& reason) {
    Notices::Instance().Add(std::string(FileWord(kind)) + path +
                            " is damaged and could not be read, and it cannot be replaced (" +
                            reason + "). It is left as it is, and the defaults are used.");
}

std::vector<std::string> TakeHiveNotices() {
    auto& notices = Notices::Instance();
    std::lock_guard lock(notices.mutex);
    // Swapping the list out under the lock hands each notice to one caller only.
    return std::exchange(notices.texts, {});
}

} // namespace morvane::registry
