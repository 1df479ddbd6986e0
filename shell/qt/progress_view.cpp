/*
 * Connects a job's progress to the progress window in both directions. The ProgressView calls are
 * forwarded to the TfrmProcess, and the window's requests come back through the
 * ProcessWindowHandler methods to the JobProgress. The constructor registers this object as the
 * window's handler and the destructor removes it. Because window_ is a QPointer, the forwarding
 * calls do nothing once the window is deleted, and requests that arrive before SetProgress are
 * dropped.
 */
#include "shell/qt/progress_view.h"

#include "shell/qt/action_guard.h"
#include "shell/qt/open_document.h"

namespace morvane::shell::qt {

namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

ProgressWindowView::ProgressWindowView(TfrmProcess* window) : window_(window) {
    window_->SetHandler(this);
}

ProgressWindowView::~ProgressWindowView() {
    if (window_)
        window_->SetHandler(nullptr);
}

void ProgressWindowView::ShowProgressWindow() {
    if (window_)
        window_->ShowWindow();
    // The shown callback runs even when the window no longer exists.
    if (shown_)
        shown_();
}

void ProgressWindowView::HideProgressWindow() {
    if (window_)
        window_->HideWindow();
}

void ProgressWindowView::ShowPosition(int percent) {
    if (window_)
        window_->SetPosition(percent);
}

void ProgressWindowView::ShowCaption(const std::string& caption) {
    if (window_)
        window_->SetCaption(FromUtf8(caption));
}

void ProgressWindowView::ShowCloseButton(const std::string& caption, bool enabled) {
    if (window_)
        window_->SetCloseButton(FromUtf8(caption), enabled);
}

void ProgressWindowView::CloseButtonPressed() {
    if (progress_)
        progress_->PressClose();
}

void ProgressWindowView::CloseRequested() {
    if (progress_)
        progress_->Close();
}

void ProgressWindowView::EscapePressed() {
    if (progress_)
        progress_->PressEscape();
}

void ProgressWindowView::OutputFolderPressed() {
    if (!progress_)
        return;
    const std::string folder = progress_->Folder();
    // An error from opening the folder is handled by GuardAction, with the window as its parent.
    GuardAction(window_, [&] { OpenDocument(folder); });
}

} // namespace morvane::shell::qt
