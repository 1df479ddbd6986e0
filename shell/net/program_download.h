// Getting one program of the maker's catalogue: its installer is downloaded
// into the "Installations" folder under the default output folder and run
// only when its SHA-256 is the one the catalogue names. An installer that
// does not match is never run; its folder is shown instead.
//
// A file already in that folder under the installer's name is replaced only
// when it is an earlier download of the same installer (it has the
// catalogue's SHA-256); anything else there is the user's and is kept: the
// download then takes the next free name ("setup-2.sh", "setup-3.sh", ...).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/errors/result.h"
#include "platform/process/process.h"
#include "shell/net/downloader.h"

namespace morvane::shell::net {

// One entry of the catalogue (read by the window side).
struct CatalogueEntry {
    std::string programName;
    std::string installerAddress; // http or https
    std::string sha256;           // 64 hex digits
    std::string fileName;         // a plain file name, e.g. "setup-editor.sh"
};

enum class InstallStatus {
    Started,          // the checksum matched and the installer runs
    ChecksumMismatch, // kept in its folder, which was shown; not run
    DownloadFailed,   // nothing new was downloaded
    Cancelled,        // the user cancelled the download
    BadEntry,         // no plain file name, no address or no valid checksum
    NotStarted,       // the checksum matched but the installer could not start
};

struct InstallResult {
    InstallStatus status = InstallStatus::BadEntry;
    std::string file;   // where the installer is (or was to be)
    std::string folder; // the Installations folder
    std::string detail; // why it did not start, for logs
    // Started: the running installer. Destroying a Child that still runs
    // kills it: keep it, or hand it to a thread that waits for it.
    std::optional<process::Child> installer;
};

struct InstallerHooks {
    // Shows a folder to the user; empty: OpenDocument.
    std::function<void(const std::string&)> showFolder;
};

inline constexpr const char* kInstallationsFolderName = "Installations";

// DefaultOutputFolder() + "Installations/", created with missing parents;
// empty when it cannot be made.
std::string InstallationsFolder();

// Where ENTRY's installer goes (the folder is created): its file name, or the
// next free one when a file that is not an earlier download of it is there;
// or why the entry is not usable.
errors::Result<std::string> InstallerPath(const CatalogueEntry& entry);

// After the download into FILE: runs the installer when its SHA-256 matches
// the entry's, else shows its folder.
InstallResult RunVerifiedInstaller(const CatalogueEntry& entry, const std::string& file,
                                   const InstallerHooks& hooks = {});

// Both steps: downloads with DOWNLOADER (its progress callback and options
// stay in force), then RunVerifiedInstaller.
InstallResult DownloadAndRunInstaller(const CatalogueEntry& entry, TDownloader& downloader,
                                      const InstallerHooks& hooks = {});

} // namespace morvane::shell::net
