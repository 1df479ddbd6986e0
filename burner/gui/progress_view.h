// The burn's progress on the shared progress window: draws what the core's
// TProgressWindow tells it and hands the window's close button, close box
// and Esc back to it.
#pragma once

#include "burner/progress_window.h"
#include "burner/views.h"
#include "shell/qt/process_window.h"

namespace morvane::burner::gui {

class TBurnerProgressView final : public IProgressPresenter,
                                  public shell::qt::ProcessWindowHandler {
public:
    explicit TBurnerProgressView(shell::qt::TfrmProcess& window);

    // The core's side of the window, once it exists.
    void Connect(TProgressWindow& core) { core_ = &core; }

    // IProgressPresenter.
    void ShowWindow() override;
    void HideWindow() override;
    void ShowPosition(int percent) override;
    void ShowCaption(const std::string& caption) override;
    void ShowCloseButton(const std::string& caption, bool enabled) override;

    // ProcessWindowHandler.
    void CloseButtonPressed() override;
    void CloseRequested() override;
    void EscapePressed() override;

private:
    shell::qt::TfrmProcess& window_;
    TProgressWindow* core_ = nullptr;
};

} // namespace morvane::burner::gui
