// The converter's side of the shared progress window (frmProcess): draws
// what the run's progress tells it (the window, the bar, the caption,
// "Stop"/"Close") and hands the window's buttons, close box and Esc to the
// progress, which holds the rules. "Output folder..." opens the run's
// output folder.
#pragma once

#include <functional>

#include <QtCore/QPointer>

#include "shell/job_progress.h"
#include "shell/qt/process_window.h"

namespace morvane::converter::gui {

class ProgressWindowView : public shell::ProgressView, public shell::qt::ProcessWindowHandler {
public:
    explicit ProgressWindowView(shell::qt::TfrmProcess* window);
    ~ProgressWindowView();
    ProgressWindowView(const ProgressWindowView&) = delete;
    ProgressWindowView& operator=(const ProgressWindowView&) = delete;

    // The progress that gets the window's requests (set once it exists).
    void SetProgress(shell::JobProgress* progress) { progress_ = progress; }
    // Called when a run shows the progress window.
    void SetShownHandler(std::function<void()> shown) { shown_ = std::move(shown); }

    // shell::ProgressView.
    void ShowProgressWindow() override;
    void HideProgressWindow() override;
    void ShowPosition(int percent) override;
    void ShowCaption(const std::string& caption) override;
    void ShowCloseButton(const std::string& caption, bool enabled) override;

    // ProcessWindowHandler.
    void CloseButtonPressed() override;
    void CloseRequested() override;
    void EscapePressed() override;
    void OutputFolderPressed() override;

private:
    QPointer<shell::qt::TfrmProcess> window_;
    shell::JobProgress* progress_ = nullptr;
    std::function<void()> shown_;
};

} // namespace morvane::converter::gui
