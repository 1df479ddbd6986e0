/*
 * Turns a program catalogue entry into a download target, fetches its installer in the download
 * window, then hands the file to net::RunVerifiedInstaller and shows an error for each failing
 * status. DownloadEntryOf supplies the target, and DownloadProgram runs the steps in order:
 * installer path, download window, optional thank-you window, the run, then the message.
 * CatalogueDownloadHandler wraps DownloadProgram for the toolbar. A started installer is handed to
 * a detached thread that waits for it.
 */
#include "shell/qt/catalogue_download.h"

#include <thread>
#include <utility>

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include "shell/folders.h"
#include "shell/qt/download_texts.h"
#include "shell/qt/download_window.h"
#include "shell/qt/finish_download_window.h"
#include "shell/qt/message_dialog.h"
#include "shell/qt/open_document.h"

namespace morvane::shell::qt {

namespace {

// The installer runs on its own: a thread of ours waits for it, so it is
// reaped when it ends, and it is not stopped when this program ends first.
void LeaveRunning(process::Child installer) {
    // The lambda owns the child by move, and detaching means the user-interface thread never
    // blocks on the installer. The try/catch inside a noexcept lambda keeps a throwing Wait from
    // escaping the thread, which would call std::terminate.
    std::thread([child = std::move(installer)]() mutable noexcept {
        try {
            child.Wait();
        } catch (...) {
            // Nothing waits for the answer.
        }
    }).detach();
}

// Shows an error message with the translated text for ID, and the path on a new line when one is
// given. For example, "/x/setup.sh" gives "text\n/x/setup.sh". The path is also set as the
// message's file.
void Tell(QWidget* window, const shell::TextId& id, const std::string& path = {}) {
    std::string text = shell::Text(id);
    if (!path.empty())
        text += "\n" + path;
    shell::Message message = shell::MakeMessage(shell::MessageKind::Error, id, std::move(text));
    message.file = path;
    ShowMessage(window, message);
}

} // namespace

net::CatalogueEntry DownloadEntryOf(const CatalogueEntry& entry) {
    std::string file = entry.installerFile;
    if (file.empty()) {
        const QUrl address(QString::fromStdString(entry.installerUrl));
        file = address.fileName(QUrl::FullyDecoded).toStdString();
    }
    // The braces fill net::CatalogueEntry's members in declaration order, so this order must match
    // it.
    return {entry.name, entry.installerUrl, entry.installerSha256, std::move(file)};
}

net::InstallStatus DownloadProgram(QWidget* window, LanguageHub& languages,
                                   const CatalogueEntry& entry,
                                   const CatalogueDownloadSettings& settings) {
    const net::CatalogueEntry target = DownloadEntryOf(entry);
    const errors::Result<std::string> file = net::InstallerPath(target);
    // With no installer path, an empty installations folder means the folder could not be made;
    // anything else is taken as an incomplete entry.
    if (!file) {
        if (net::InstallationsFolder().empty())
            Tell(window, kInstallationsFolderMissing,
                 DefaultOutputFolder() + net::kInstallationsFolderName);
        else
            Tell(window, kInstallerEntryIncomplete);
        return net::InstallStatus::BadEntry;
    }
    // The QPointer turns null if the window is destroyed during the modal download window's event
    // loop, so later messages get a null owner instead of a dangling one.
    const QPointer<QWidget> owner(window);
    const net::DownloadWindowResult downloaded =
        ShowDownloadDialog(owner, languages, QString::fromStdString(entry.caption),
                           QString::fromStdString(shell::Text(kDownloadProgramQuestion)),
                           target.installerAddress, *file, settings.transfer);
    // Every non-Ok result, a failed download included, is reported as Cancelled, and the thank-you
    // window and the run are skipped.
    if (downloaded != net::DownloadWindowResult::Ok)
        return net::InstallStatus::Cancelled;
    if (settings.thankYouWindow)
        ShowFinishDownload(owner, languages);

    net::InstallerHooks hooks;
    hooks.showFolder = [](const std::string& folder) { OpenDocument(folder); };
    net::InstallResult result = net::RunVerifiedInstaller(target, *file, hooks);
    switch (result.status) {
    case net::InstallStatus::Started:
        // The installer object may be absent even when Started; it is waited for only when
        // present.
        if (result.installer)
            LeaveRunning(std::move(*result.installer));
        break;
    case net::InstallStatus::ChecksumMismatch:
        Tell(owner, kInstallerNotGenuine, result.file);
        break;
    case net::InstallStatus::NotStarted:
    case net::InstallStatus::DownloadFailed:
        Tell(owner, kInstallerNotStarted, result.file);
        break;
    // No message: the user cancelled, or the entry was reported before the download.
    case net::InstallStatus::Cancelled:
    case net::InstallStatus::BadEntry:
        break;
    }
    return result.status;
}

TfrToolBar::DownloadHandler CatalogueDownloadHandler(QWidget* window, LanguageHub& languages,
                                                     CatalogueDownloadSettings settings) {
    // The owner is captured as a QPointer so the handler survives the window. Languages is
    // captured by reference and must outlive the handler. DownloadProgram's status is dropped.
    return [owner = QPointer<QWidget>(window), &languages, settings = std::move(settings)](
               const CatalogueEntry& entry) { DownloadProgram(owner, languages, entry, settings); };
}

} // namespace morvane::shell::qt
