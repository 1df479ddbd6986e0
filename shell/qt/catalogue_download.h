// Getting a program of the toolbar's "Freeware" menu that is not installed:
// the download window fetches its installer into the "Installations" folder
// under the default output folder, and the installer runs only when its
// SHA-256 is the one the catalogue names. A wrong checksum runs nothing: the
// installer's folder is shown and the user is told why. The burner thanks
// the user (frmFinishDownload) between the download and the installer's run;
// the converter runs the installer directly.
//
//   toolbar_->SetDownloadHandler(
//       CatalogueDownloadHandler(this, shell.Languages(), {.thankYouWindow = true}));
#pragma once

#include <string>

#include "shell/net/downloader.h"
#include "shell/net/program_download.h"
#include "shell/program_catalogue.h"
#include "shell/qt/toolbar_frame.h"

class QWidget;

namespace morvane::shell::qt {

class LanguageHub;

struct CatalogueDownloadSettings {
    // frmFinishDownload after a successful download (the burner).
    bool thankYouWindow = false;
    // Time-outs, a private server's certificates.
    net::TransferOptions transfer;
};

// The download core's view of a menu entry: the installer is saved under the
// catalogue's InstallerFile; without one, under the file name that ends its
// address's path ("setup-editor.sh"), and an address whose path ends in "/"
// names none.
net::CatalogueEntry DownloadEntryOf(const CatalogueEntry& entry);

// Downloads and runs ENTRY's installer with WINDOW as the owner of the
// windows and messages. Started: the installer runs on its own (it outlives
// this program); Cancelled: the download window closed with Cancel, because
// the user cancelled or the download failed, and nothing else happened.
net::InstallStatus DownloadProgram(QWidget* window, LanguageHub& languages,
                                   const CatalogueEntry& entry,
                                   const CatalogueDownloadSettings& settings = {});

// DownloadProgram as the toolbar's download handler.
TfrToolBar::DownloadHandler CatalogueDownloadHandler(QWidget* window, LanguageHub& languages,
                                                     CatalogueDownloadSettings settings = {});

} // namespace morvane::shell::qt
