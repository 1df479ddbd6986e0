#include "converter/gui/window_user.h"

#include "converter/gui/launch_dialog.h"
#include "shell/qt/event_pump.h"
#include "shell/qt/message_dialog.h"

namespace morvane::converter::gui {

WindowUser::WindowUser(QWidget* window, TfrmLaunchBurner& launchDialog)
    : window_(window), launchDialog_(launchDialog) {}

void WindowUser::ShowMessage(const shell::Message& message) {
    shell::qt::ShowMessage(window_, message);
}

bool WindowUser::Ask(const shell::Message& question) {
    return shell::qt::ShowMessage(window_, question) == shell::MessageButton::Yes;
}

bool WindowUser::ChooseLaunch(int32_t& choice) {
    return launchDialog_.Choose(choice);
}

void WindowUser::ProcessPendingMessages() {
    shell::qt::ProcessPendingEvents();
    if (batchStop_ && *batchStop_)
        throw BatchStopped{};
}

} // namespace morvane::converter::gui
