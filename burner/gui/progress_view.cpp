/*
 * Forwards each progress call one-to-one onto the shared TfrmProcess window and passes that
 * window's handler events back to the core; it keeps only a reference, so the window must outlive
 * the view.
 */
#include "burner/gui/progress_view.h"

namespace morvane::burner::gui {

// Sets the shared window up for the burner, then registers this object as the receiver of its
// button, close-box and Esc events.
TBurnerProgressView::TBurnerProgressView(shell::qt::TfrmProcess& window) : window_(window) {
    window_.SetupForBurner();
    window_.SetHandler(this);
}

void TBurnerProgressView::ShowWindow() {
    window_.ShowWindow();
}

void TBurnerProgressView::HideWindow() {
    window_.HideWindow();
}

void TBurnerProgressView::ShowPosition(int percent) {
    window_.SetPosition(percent);
}

void TBurnerProgressView::ShowCaption(const std::string& caption) {
    window_.SetCaption(QString::fromStdString(caption));
}

void TBurnerProgressView::ShowCloseButton(const std::string& caption, bool enabled) {
    window_.SetCloseButton(QString::fromStdString(caption), enabled);
}

// Until Connect gives a core, core_ is null and the close button, close request and Esc do
// nothing.
void TBurnerProgressView::CloseButtonPressed() {
    if (core_)
        core_->PressClose();
}

void TBurnerProgressView::CloseRequested() {
    if (core_)
        core_->Close();
}

void TBurnerProgressView::EscapePressed() {
    if (core_)
        core_->PressEscape();
}

} // namespace morvane::burner::gui
