// Starting the background update check from a main window's start timer:
// the checker thread with the window's question asker, owned by the window
// (a child object), so closing the window stops the check, withdraws an
// unanswered question and waits for the thread. After Yes the download page
// opens on the user-interface thread.
//
//   // tmShowTimer:
//   StartUpdateCheck(this, "SOFTWARE\\Morvane\\Torvesk", 6, kNewerVersionQuestion);
#pragma once

#include <memory>
#include <string>

#include <QtCore/QObject>

#include "shell/net/checking_updates.h"
#include "shell/texts.h"

class QWidget;

namespace morvane::shell::qt {

class WindowUpdateAsker;

class UpdateCheckRun : public QObject {
    Q_OBJECT
public:
    // Starts the check at once. SETTINGS.openDocument, when empty, opens the
    // page with OpenDocument on the user-interface thread.
    UpdateCheckRun(QWidget* window, net::UpdateCheckSettings settings);
    // Stops the check and waits for its thread; the question is not asked
    // afterwards, nor shown when it is still on its way.
    ~UpdateCheckRun() override;

    net::TCheckingUpdates& Checker() { return *checker_; }

private:
    // Declared first so it is destroyed last: the checker no longer calls it.
    std::unique_ptr<WindowUpdateAsker> asker_;
    std::unique_ptr<net::TCheckingUpdates> checker_;
};

// The start timer's call: the update check of the program whose settings
// live under the current user's SETTINGSKEY, at PROGRAMNUMBER in the update
// file's version list, asking QUESTION when a newer version exists. The run
// belongs to WINDOW (and goes with it); the pointer is for an earlier stop.
UpdateCheckRun* StartUpdateCheck(QWidget* window, const std::string& settingsKey, int programNumber,
                                 const shell::TextId& question);

// The same with every setting given (time-outs, a private server's
// certificates, the program file whose version counts).
UpdateCheckRun* StartUpdateCheck(QWidget* window, net::UpdateCheckSettings settings);

} // namespace morvane::shell::qt
