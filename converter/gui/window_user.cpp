/*
 * WindowUser carries the core's requests to Qt widgets. Messages and yes/no questions go to the
 * message dialog over the main window, after minimised windows are restored. The launch choice
 * goes to the launch dialog, and title and enabled state go to the window and its panel of
 * controls. Event pumping goes to the shell's event loop, which can end a batch by throwing
 * BatchStopped.
 */
#include "converter/gui/window_user.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "converter/gui/launch_dialog.h"
#include "shell/qt/event_pump.h"
#include "shell/qt/message_dialog.h"

namespace morvane::converter::gui {

void RestoreApplication() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Only visible windows that are minimised are restored; hidden ones stay hidden.
        if (window->isVisible() && window->isMinimized())
            window->showNormal();
    }
}

WindowUser::WindowUser(QWidget* window, QWidget* controls, TfrmLaunchBurner& launchDialog)
    : window_(window), controls_(controls), launchDialog_(launchDialog) {}

void WindowUser::ShowMessage(const shell::Message& message) {
    RestoreApplication();
    shell::qt::ShowMessage(window_, message);
}

bool WindowUser::Ask(const shell::Message& question) {
    RestoreApplication();
    return shell::qt::ShowMessage(window_, question) == shell::MessageButton::Yes;
}

bool WindowUser::ChooseLaunch(int32_t& choice) {
    return launchDialog_.Choose(choice);
}

void WindowUser::SetApplicationTitle(const std::string& title) {
    if (window_)
        window_->setWindowTitle(QString::fromStdString(title));
}

void WindowUser::SetMainWindowEnabled(bool enabled) {
    if (controls_)
        controls_->setEnabled(enabled);
}

void WindowUser::ProcessPendingMessages() {
    shell::qt::ProcessPendingEvents();
    // The flag is read after pumping, so a stop set while those events were handled ends the batch
    // at once.
    if (batchStop_ && *batchStop_)
        throw BatchStopped{};
}

} // namespace morvane::converter::gui
