/*
 * Creates a hidden, randomly named file beside a target and appends to it; on commit it syncs the
 * file to disk and renames it over the target, and otherwise the destructor unlinks it.
 * OpenNewFile's exclusive-create name search serves both PartFile::Create and CreateUniqueFile. A
 * moved-from PartFile has an empty path, so only one object ever removes the file.
 */
#include "shell/net/part_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace morvane::shell::net {

namespace {

// Opens FOLDER/PREFIX<random>SUFFIX, which must not exist yet (mode 0666 less
// the umask, as any new file).
errors::Result<std::pair<process::UniqueFd, std::string>>
OpenNewFile(const std::string& folder, std::string_view prefix, std::string_view suffix) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device seed;
    std::mt19937 random(seed());
    // sizeof counts the terminating zero, so indices run from 0 to 35 over the 36 characters.
    std::uniform_int_distribution<size_t> pick(0, sizeof kDigits - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(prefix);
        for (int i = 0; i < 10; ++i)
            name += kDigits[pick(random)];
        name += suffix;
        const std::string path = folder + "/" + name;
        // O_EXCL makes an existing name fail with EEXIST instead of being reused, so a collision
        // only draws another ten characters, for up to 100 attempts.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return std::make_pair(process::UniqueFd(fd), path);
        if (errno != EEXIST)
            return errors::Fail("cannot create a file in " + folder + ": " + std::strerror(errno));
    }
    return errors::Fail("cannot find a free file name in " + folder);
}

} // namespace

errors::Result<PartFile> PartFile::Create(const std::string& target) {
    const std::filesystem::path targetPath(target);
    std::string folder = targetPath.parent_path().string();
    if (folder.empty())
        folder = ".";
    // Target "a/setup.sh" gives "a/.setup.sh.part-" plus ten random characters; staying in the
    // same folder keeps the final rename on one file system.
    const std::string prefix = "." + targetPath.filename().string() + ".part-";
    auto opened = OpenNewFile(folder, prefix, "");
    if (!opened)
        return opened.Error();
    return PartFile(std::move(opened->first), std::move(opened->second), target);
}

PartFile::PartFile(process::UniqueFd fd, std::string path, std::string target)
    : fd_(std::move(fd)), path_(std::move(path)), target_(std::move(target)) {}

PartFile::PartFile(PartFile&& other) noexcept
    : fd_(std::move(other.fd_)), path_(std::move(other.path_)), target_(std::move(other.target_)) {
    // Emptying the source's path stops its destructor from unlinking the file that is now owned
    // here.
    other.path_.clear();
}

PartFile::~PartFile() {
    Discard();
}

void PartFile::Discard() noexcept {
    fd_.reset();
    if (!path_.empty())
        ::unlink(path_.c_str());
    path_.clear();
}

bool PartFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        // A partial write advances past the written bytes and retries the rest; an interrupted
        // call is simply repeated.
        const ssize_t written = ::write(fd_.get(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

errors::Status PartFile::Commit() {
    // On the disk before it takes the target's name: after a crash the target
    // is either the old copy or the whole new one.
    if (::fdatasync(fd_.get()) != 0 || ::close(fd_.release()) != 0) {
        errors::Failure failure{"cannot write " + path_ + ": " + std::strerror(errno)};
        Discard();
        return failure;
    }
    if (std::rename(path_.c_str(), target_.c_str()) != 0) {
        errors::Failure failure{"cannot rename " + path_ + " to " + target_ + ": " +
                                std::strerror(errno)};
        Discard();
        return failure;
    }
    // Cleared so the destructor leaves the renamed file alone.
    path_.clear();
    return {};
}

std::string CreateUniqueFile(const std::string& folder, std::string_view prefix,
                             std::string_view suffix) {
    auto opened = OpenNewFile(folder, prefix, suffix);
    return opened ? opened->second : std::string();
}

} // namespace morvane::shell::net
