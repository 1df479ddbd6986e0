// The converter's side of the shared progress window (frmProcess): draws
// what the run's progress presenter tells it (the window, the bar, the
// captions, "Stop"/"Close", the main window enabled or not, the application
// title, which here is the main window's title as the taskbar shows it)
// and hands the window's buttons, close box and Esc to the presenter, which
// holds the rules. "Output folder..." opens the run's output folder.
#pragma once

#include <functional>

#include <QtCore/QPointer>

#include "converter/progress_presenter.h"
#include "shell/qt/process_window.h"

class QWidget;

namespace morvane::converter::gui {

class ProgressWindowView : public ProgressView, public shell::qt::ProcessWindowHandler {
public:
    // CONTROLS: the main window's panel of controls, disabled while the
    // main window is (the progress window, its child, stays usable).
    ProgressWindowView(QWidget* mainWindow, QWidget* controls, shell::qt::TfrmProcess* window);
    ~ProgressWindowView();
    ProgressWindowView(const ProgressWindowView&) = delete;
    ProgressWindowView& operator=(const ProgressWindowView&) = delete;

    // The presenter that gets the window's requests (set once it exists).
    void SetPresenter(ProgressPresenter* presenter) { presenter_ = presenter; }
    // Called when a run shows the progress window.
    void SetShownHandler(std::function<void()> shown) { shown_ = std::move(shown); }

    // ProgressView.
    void ShowProgressWindow() override;
    void HideProgressWindow() override;
    void ShowPosition(int percent) override;
    void ShowCaption(const std::string& caption) override;
    void ShowApplicationTitle(const std::string& title) override;
    void ShowCloseButton(const std::string& caption, bool running) override;
    void SetMainWindowEnabled(bool enabled) override;

    // ProcessWindowHandler.
    void CloseButtonPressed() override;
    void CloseRequested() override;
    void EscapePressed() override;
    void OutputFolderPressed() override;

private:
    QPointer<QWidget> mainWindow_;
    QPointer<QWidget> controls_;
    QPointer<shell::qt::TfrmProcess> window_;
    ProgressPresenter* presenter_ = nullptr;
    std::function<void()> shown_;
};

} // namespace morvane::converter::gui
