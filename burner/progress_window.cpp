/*
 * Drives the burn's progress window through a presenter and the main view. StartProgress disables
 * the main window and shows the window busy, EndProgress returns the button to its closing role,
 * and the Press methods send user input either to the stop handler or to Close. Every change of
 * caption or enabled state reaches the presenter through ShowButton, which always sends both
 * together.
 */
#include "burner/progress_window.h"

#include <algorithm>

#include "burner/texts.h"

namespace morvane::burner {

TProgressWindow::TProgressWindow(IProgressPresenter& presenter, IMainView& main)
    : presenter_(presenter), main_(main), closeCaption_(shell::Text(texts::kClose)) {}

void TProgressWindow::ShowButton() {
    presenter_.ShowCloseButton(closeCaption_, closeEnabled_);
}

void TProgressWindow::StartProgress(const std::string& folder) {
    main_.SetMainWindowEnabled(false);
    busy_ = true;
    closeCaption_ = shell::Text(texts::kStop);
    ShowButton();
    folder_ = folder;
    SetPosition(0);
    visible_ = true;
    presenter_.ShowWindow();
}

void TProgressWindow::EndProgress() {
    busy_ = false;
    closeCaption_ = shell::Text(texts::kClose);
    ShowButton();
}

void TProgressWindow::SetPosition(int percent) {
    position_ = std::clamp(percent, 0, 100);
    presenter_.ShowPosition(position_);
}

void TProgressWindow::SetCaption(const std::string& caption) {
    caption_ = caption;
    presenter_.ShowCaption(caption_);
}

void TProgressWindow::SetCloseEnabled(bool enabled) {
    closeEnabled_ = enabled;
    ShowButton();
}

void TProgressWindow::Close() {
    if (!visible_)
        return;
    // The window hides only when RequestClose agrees, so a disabled close button keeps it on
    // screen and the main window disabled.
    if (RequestClose()) {
        visible_ = false;
        presenter_.HideWindow();
    }
}

void TProgressWindow::PressClose() {
    if (busy_) {
        if (stop_)
            stop_();
    } else {
        Close();
    }
    // Runs after either branch, so pending window work, such as what the stop handler set off, is
    // handled before the press returns.
    main_.ProcessMessages();
}

bool TProgressWindow::RequestClose() {
    if (!closeEnabled_)
        return false;
    if (busy_ && stop_)
        stop_();
    main_.SetMainWindowEnabled(true);
    return true;
}

void TProgressWindow::PressEscape() {
    if (!busy_)
        Close();
}

} // namespace morvane::burner
