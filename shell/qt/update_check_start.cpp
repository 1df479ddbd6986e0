/*
 * Creates an UpdateCheckRun as a QObject child of the main window. It owns a question asker for
 * that window and the update checker, which starts in the constructor. The first StartUpdateCheck
 * only fills the key, program number and question into default settings. When no opener is
 * supplied, the download page is posted to the application object's thread.
 */
#include "shell/qt/update_check_start.h"

#include <utility>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QWidget>

#include "shell/qt/open_document.h"
#include "shell/qt/window_update_asker.h"

namespace morvane::shell::qt {

namespace {

// Called on the checker's thread after Yes: the page opens on the
// user-interface thread, where every opening happens.
void OpenOnInterfaceThread(const std::string& page) {
    QCoreApplication* application = QCoreApplication::instance();
    // With no application object there is no thread to post to, so the page is not opened.
    if (!application)
        return;
    // Queued delivery runs the lambda later in the application object's thread. The page string is
    // captured by value because the checker's copy may be gone by then.
    QMetaObject::invokeMethod(
        application,
        [page] {
            try {
                OpenDocument(page);
            } catch (...) {
                // Nothing to tell: the user can still find the page.
            }
        },
        Qt::QueuedConnection);
}

} // namespace

UpdateCheckRun::UpdateCheckRun(QWidget* window, net::UpdateCheckSettings settings)
    : QObject(window), asker_(std::make_unique<WindowUpdateAsker>(window)) {
    setObjectName("UpdateCheckRun");
    if (!settings.openDocument)
        settings.openDocument = OpenOnInterfaceThread;
    checker_ = std::make_unique<net::TCheckingUpdates>(std::move(settings), asker_.get());
}

UpdateCheckRun::~UpdateCheckRun() {
    checker_.reset();
}

UpdateCheckRun* StartUpdateCheck(QWidget* window, const std::string& settingsKey, int programNumber,
                                 const shell::TextId& question) {
    net::UpdateCheckSettings settings;
    settings.settingsKey = settingsKey;
    settings.programNumber = programNumber;
    settings.question = question;
    return StartUpdateCheck(window, std::move(settings));
}

UpdateCheckRun* StartUpdateCheck(QWidget* window, net::UpdateCheckSettings settings) {
    return new UpdateCheckRun(window, std::move(settings));
}

} // namespace morvane::shell::qt
