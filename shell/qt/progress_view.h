// The shared progress window (frmProcess) as the view of a job's progress,
// for both applications: draws what the progress tells it (the window, the
// bar, the caption, "Stop"/"Close" enabled or not) and hands the window's
// buttons, close box and Esc to the progress, which holds the rules.
// "Output folder..." opens the job's folder (the burner hides that button).
#pragma once

#include <functional>

#include <QtCore/QPointer>

#include "shell/job_progress.h"
#include "shell/qt/process_window.h"

namespace morvane::shell::qt {

class ProgressWindowView : public ProgressView, public ProcessWindowHandler {
public:
    explicit ProgressWindowView(TfrmProcess* window);
    ~ProgressWindowView();
    ProgressWindowView(const ProgressWindowView&) = delete;
    ProgressWindowView& operator=(const ProgressWindowView&) = delete;

    // The progress that gets the window's requests (set once it exists).
    void SetProgress(JobProgress* progress) { progress_ = progress; }
    // Called when a job shows the progress window.
    void SetShownHandler(std::function<void()> shown) { shown_ = std::move(shown); }

    // ProgressView.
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
    QPointer<TfrmProcess> window_;
    JobProgress* progress_ = nullptr;
    std::function<void()> shown_;
};

} // namespace morvane::shell::qt
