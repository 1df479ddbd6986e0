// How the converter's core reaches the user through the windows: messages
// and questions in the message dialog over the main window, the launch
// choice in frmLaunchBurner, and pending window events handled whenever the
// core lets them (between the files of a batch, at every progress event of
// a build).
//
// A batch of files can be ended early: while a stop flag is armed and set,
// the next chance to handle events ends the batch by throwing BatchStopped
// (between two files, so every title added so far stays whole). A build is
// never ended that way; it stops through the progress window.
#pragma once

#include <cstdint>

#include "converter/create_dvd_run.h"

class QWidget;

namespace morvane::converter::gui {

class TfrmLaunchBurner;

struct BatchStopped {};

// Brings back the application's windows the user minimised (during a long
// build): before a message is shown and before the burner is started.
void RestoreApplication();

class WindowUser : public RunUser {
public:
    WindowUser(QWidget* window, TfrmLaunchBurner& launchDialog);

    void ShowMessage(const shell::Message& message) override;
    bool Ask(const shell::Message& question) override;
    bool ChooseLaunch(int32_t& choice) override;
    void ProcessPendingMessages() override;

    // STOP (or nullptr: none) ends a batch once it is set.
    void ArmBatchStop(const bool* stop) { batchStop_ = stop; }

private:
    QWidget* window_;
    TfrmLaunchBurner& launchDialog_;
    const bool* batchStop_ = nullptr;
};

} // namespace morvane::converter::gui
