// How the converter's core reaches the user through the windows: messages
// and questions in the message dialog over the main window, the launch
// choice in frmLaunchBurner, the main window's title (the application's, as
// the taskbar shows it) and its controls, disabled while the progress window
// is up, and pending window events handled whenever the core lets them
// (between the files of a batch, at every progress event of a build).
//
// A batch of files can be ended early: while a stop flag is armed and set,
// the next chance to handle events ends the batch by throwing BatchStopped
// (between two files, so every title added so far stays whole). A build is
// never ended that way; it stops through the progress window.
#pragma once

#include <cstdint>
#include <string>

#include <QtCore/QPointer>

#include "converter/converter_user.h"

class QWidget;

namespace morvane::converter::gui {

class TfrmLaunchBurner;

struct BatchStopped {};

// Brings back the application's windows the user minimised (during a long
// build): before a message is shown and before the burner is started.
void RestoreApplication();

class WindowUser : public ConverterUser {
public:
    // CONTROLS: the main window's panel of controls, disabled while the
    // main window is (the progress window, a window of its own, stays
    // usable).
    WindowUser(QWidget* window, QWidget* controls, TfrmLaunchBurner& launchDialog);

    void ShowMessage(const shell::Message& message) override;
    bool Ask(const shell::Message& question) override;
    bool ChooseLaunch(int32_t& choice) override;
    void ProcessPendingMessages() override;
    void SetApplicationTitle(const std::string& title) override;
    void SetMainWindowEnabled(bool enabled) override;

    // STOP (or nullptr: none) ends a batch once it is set.
    void ArmBatchStop(const bool* stop) { batchStop_ = stop; }

private:
    QWidget* window_;
    QPointer<QWidget> controls_;
    TfrmLaunchBurner& launchDialog_;
    const bool* batchStop_ = nullptr;
};

} // namespace morvane::converter::gui
