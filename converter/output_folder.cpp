/*
 * Checks a DVD output folder before a run. CheckOutputFolder first rejects an empty name, then
 * asks the supplied optical-drive test, and only then creates the folder with its parents, so
 * nothing is made on a disc. IsOnOpticalDrive climbs to the nearest existing folder, takes its
 * device numbers from stat, and reads the peripheral type from sysfs under the given root.
 */
#include "converter/output_folder.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "converter/texts.h"

namespace morvane::converter {

namespace fs = std::filesystem;

namespace {

// The nearest existing folder at or above `folder`.
std::optional<fs::path> ExistingAncestor(const std::string& folder) {
    std::error_code ec;
    // absolute resolves against the current directory, and lexically_normal removes "." and ".."
    // as text, so each parent_path step drops one real component.
    fs::path path = fs::absolute(fs::path(folder), ec);
    if (ec)
        return std::nullopt;
    path = path.lexically_normal();
    while (true) {
        if (fs::exists(path, ec))
            return path;
        // At the root there is no relative part left, so the walk ends here instead of taking the
        // root's parent, which is the root again.
        if (!path.has_relative_path())
            return std::nullopt;
        path = path.parent_path();
    }
}

} // namespace

bool IsOnOpticalDrive(const std::string& folder, const std::string& sysRoot) {
    std::optional<fs::path> existing = ExistingAncestor(folder);
    if (!existing)
        return false;
    struct stat info {};
    if (stat(existing->c_str(), &info) != 0)
        return false;
    const unsigned devMajor = major(info.st_dev);
    const unsigned devMinor = minor(info.st_dev);
    if (devMajor == 0) // virtual file systems (tmpfs, overlay, btrfs subvolumes ...)
        return false;
    // For example, device 8:1 gives <sysRoot>/dev/block/8:1. The loop tries that entry's
    // device/type first, then its parent's, and the first file that yields an integer decides.
    const fs::path device = fs::path(sysRoot) / "dev" / "block" /
                            (std::to_string(devMajor) + ":" + std::to_string(devMinor));
    // A partition's own entry has no "device" link; its disk is the parent.
    for (const fs::path& candidate :
         {device / "device" / "type", device / ".." / "device" / "type"}) {
        std::ifstream in(candidate);
        int type = -1;
        if (in >> type)
            return type == 5;
    }
    // Neither type file could be read, so the folder counts as not optical.
    return false;
}

bool CreateFolderWithParents(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(fs::path(folder), ec);
    // Errors from create_directories are ignored. The result is whether a directory stands there
    // afterwards, so an existing folder succeeds and an existing plain file fails.
    return fs::is_directory(fs::path(folder), ec);
}

std::optional<shell::TextId> CheckOutputFolder(const std::string& folder,
                                               const OpticalDriveTest& onOptical) {
    if (folder.empty())
        return texts::kNoOutputFolder;
    // An empty test function is skipped, so callers without a drive check go straight to creation.
    if (onOptical && onOptical(folder))
        return texts::kOutputOnOpticalDrive;
    if (!CreateFolderWithParents(folder))
        return texts::kOutputFolderNotCreated;
    return std::nullopt;
}

} // namespace morvane::converter
