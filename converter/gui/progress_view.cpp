/*
 * Connects the shared process window to the progress view interface. Drawing calls are forwarded
 * to the window, to the main window's title or to the controls widget. The window's button,
 * close-box and Esc events are passed on to the presenter. The constructor makes this object the
 * window's handler and the destructor clears that link. Each call first checks its target, so a
 * missing window, widget or presenter makes the call do nothing.
 */
#include "converter/gui/progress_view.h"

#include <QtWidgets/QWidget>

#include "shell/qt/action_guard.h"
#include "shell/qt/open_document.h"

namespace morvane::converter::gui {

namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

ProgressWindowView::ProgressWindowView(QWidget* mainWindow, QWidget* controls,
                                       shell::qt::TfrmProcess* window)
    : mainWindow_(mainWindow), controls_(controls), window_(window) {
    window_->SetHandler(this);
}

ProgressWindowView::~ProgressWindowView() {
    if (window_)
        window_->SetHandler(nullptr);
}

void ProgressWindowView::ShowProgressWindow() {
    if (window_)
        window_->ShowWindow();
    // The shown callback runs after the window is shown, and it also runs when there is no window.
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

void ProgressWindowView::ShowApplicationTitle(const std::string& title) {
    if (mainWindow_)
        mainWindow_->setWindowTitle(FromUtf8(title));
}

void ProgressWindowView::ShowCloseButton(const std::string& caption, bool) {
    if (window_)
        window_->SetCloseButton(FromUtf8(caption), true);
}

void ProgressWindowView::SetMainWindowEnabled(bool enabled) {
    if (controls_)
        controls_->setEnabled(enabled);
}

void ProgressWindowView::CloseButtonPressed() {
    if (presenter_)
        presenter_->PressClose();
}

void ProgressWindowView::CloseRequested() {
    if (presenter_)
        presenter_->Close();
}

void ProgressWindowView::EscapePressed() {
    if (presenter_)
        presenter_->PressEscape();
}

void ProgressWindowView::OutputFolderPressed() {
    if (!presenter_)
        return;
    const std::string folder = presenter_->OutputFolder();
    // The folder is read from the presenter first and then opened under GuardAction, with the
    // process window passed in.
    shell::qt::GuardAction(window_, [&] { shell::qt::OpenDocument(folder); });
}

} // namespace morvane::converter::gui
