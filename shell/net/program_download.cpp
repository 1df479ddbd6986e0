/*
 * Chooses a file name for a catalogue installer in the Installations folder, downloads the
 * installer there, checks its SHA-256 and only then makes it executable and starts it.
 * DownloadAndRunInstaller runs InstallerPath, the downloader and RunVerifiedInstaller in that
 * order. Each exit is an InstallResult built by Refused, whose status names the step that stopped.
 */
#include "shell/net/program_download.h"

#include <cerrno>
#include <filesystem>
#include <utility>

#include <sys/stat.h>

#include "shell/folders.h"
#include "shell/net/sha256.h"
#include "shell/open_document.h"

namespace morvane::shell::net {

namespace fs = std::filesystem;

namespace {

// A name that stays inside its folder: no separator, not "." or "..", no
// control characters.
bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

// A file at PATH that may be replaced by a new download: one with the
// catalogue's SHA-256, which is an earlier download of this very installer.
// Anything else there (the user's own file, a link, a folder) is kept.
bool IsEarlierDownload(const std::string& path, const std::string& sha256) {
    struct stat status {};
    // lstat does not follow links, so a symbolic link never counts as an earlier download, even
    // when it points at a matching file.
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const errors::Result<std::string> digest = FileSha256(path);
    return digest && SameSha256(sha256, *digest);
}

bool Exists(const std::string& path) {
    struct stat status {};
    // Only a clear "no such entry" counts as free; any other lstat error, such as a denied search
    // permission, counts as taken.
    return ::lstat(path.c_str(), &status) == 0 || errno != ENOENT;
}

// NAME in FOLDER when nothing is there or an earlier download of the same
// installer is; else the first free "STEM-2.EXT", "STEM-3.EXT", ...
std::optional<std::string> FreeName(const std::string& folder, const std::string& name,
                                    const std::string& sha256) {
    // folder already ends in "/", as InstallationsFolder returns it.
    const std::string path = folder + name;
    if (!Exists(path) || IsEarlierDownload(path, sha256))
        return path;
    const size_t dot = name.rfind('.');
    // dot > 0 keeps a leading dot from being taken as an extension, so ".profile" gives
    // ".profile-2".
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();
    // For "setup.sh" held by another file, this tries "setup-2.sh", "setup-3.sh" and so on, up to
    // "setup-999.sh".
    for (int n = 2; n < 1000; ++n) {
        const std::string other = folder + stem + "-" + std::to_string(n) + extension;
        if (!Exists(other) || IsEarlierDownload(other, sha256))
            return other;
    }
    return std::nullopt;
}

// Also builds the Started result; any text not passed stays empty.
InstallResult Refused(InstallStatus status, std::string detail, std::string file = {},
                      std::string folder = {}) {
    InstallResult result;
    result.status = status;
    result.detail = std::move(detail);
    result.file = std::move(file);
    result.folder = std::move(folder);
    return result;
}

} // namespace

std::string InstallationsFolder() {
    const std::string folder = DefaultOutputFolder() + kInstallationsFolderName;
    std::error_code error;
    fs::create_directories(folder, error);
    // Errors from create_directories are ignored; only whether a folder is there afterwards
    // decides the result, and the trailing slash lets callers append names.
    return fs::is_directory(folder, error) ? folder + "/" : std::string();
}

errors::Result<std::string> InstallerPath(const CatalogueEntry& entry) {
    if (!IsPlainFileName(entry.fileName))
        return errors::Fail("not a plain file name: \"" + entry.fileName + "\"");
    if (entry.installerAddress.empty())
        return errors::Fail("no installer address for " + entry.programName);
    if (!IsSha256Text(entry.sha256))
        return errors::Fail("no valid SHA-256 for " + entry.programName);
    // The entry is checked first, so a bad entry creates no folder.
    const std::string folder = InstallationsFolder();
    if (folder.empty())
        return errors::Fail("cannot create the folder " + DefaultOutputFolder() +
                            kInstallationsFolderName);
    std::optional<std::string> path = FreeName(folder, entry.fileName, entry.sha256);
    if (!path)
        return errors::Fail("no free name for " + entry.fileName + " in " + folder);
    return *path;
}

InstallResult RunVerifiedInstaller(const CatalogueEntry& entry, const std::string& file,
                                   const InstallerHooks& hooks) {
    // The shown folder and the working directory are both the file's own folder.
    const std::string folder = fs::path(file).parent_path().string();
    const errors::Result<std::string> digest = FileSha256(file);
    if (!digest)
        return Refused(InstallStatus::DownloadFailed, "cannot read " + file, file, folder);
    if (!SameSha256(entry.sha256, *digest)) {
        // The mismatching file is left in place for the user to look at.
        if (hooks.showFolder)
            hooks.showFolder(folder);
        else
            OpenDocument(folder);
        return Refused(InstallStatus::ChecksumMismatch,
                       "the SHA-256 of " + file + " is " + *digest + ", not " + entry.sha256, file,
                       folder);
    }
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 ||
        ::chmod(file.c_str(), (status.st_mode & 07777) | S_IXUSR) != 0)
        return Refused(InstallStatus::NotStarted, "cannot make " + file + " executable", file,
                       folder);
    process::SpawnOptions options;
    options.argv = {file};
    options.workingDirectory = folder;
    // The installer reads from the null device and runs in a process group of its own.
    options.stdIn = process::Redirect::Null();
    options.newProcessGroup = true;
    errors::Result<process::Child> installer = process::Spawn(options);
    if (!installer)
        return Refused(InstallStatus::NotStarted,
                       "cannot start " + file + ": " + installer.Message(), file, folder);
    // The success result with no detail; the running child is moved into it for the caller to
    // keep.
    InstallResult result = Refused(InstallStatus::Started, {}, file, folder);
    result.installer = std::move(*installer);
    return result;
}

InstallResult DownloadAndRunInstaller(const CatalogueEntry& entry, TDownloader& downloader,
                                      const InstallerHooks& hooks) {
    const errors::Result<std::string> file = InstallerPath(entry);
    if (!file)
        return Refused(InstallStatus::BadEntry, file.Message());
    const std::string folder = fs::path(*file).parent_path().string();
    if (!downloader.DownloadToFile(entry.installerAddress, *file)) {
        // Both callback and stop-flag cancels report Cancelled; any other failure is
        // DownloadFailed, with the downloader's error text as detail.
        const InstallStatus status = downloader.LastOutcome() == DownloadOutcome::Cancelled
                                         ? InstallStatus::Cancelled
                                         : InstallStatus::DownloadFailed;
        return Refused(status, downloader.LastError(), *file, folder);
    }
    return RunVerifiedInstaller(entry, *file, hooks);
}

} // namespace morvane::shell::net
