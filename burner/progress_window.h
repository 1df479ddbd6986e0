// The progress window of a burn: a bar, a caption and the one button that
// reads "Stop" while busy and "Close" otherwise. Stopping is forwarded to the
// job.
#pragma once

#include <functional>
#include <string>

#include "burner/views.h"

namespace morvane::burner {

class TProgressWindow {
public:
    TProgressWindow(IProgressPresenter& presenter, IMainView& main);

    // What "Stop" does (the job's StopJob).
    void SetStopHandler(std::function<void()> stop) { stop_ = std::move(stop); }

    // Disables the main window, becomes busy with "Stop" on its button,
    // remembers FOLDER, puts the bar at 0 and shows itself.
    void StartProgress(const std::string& folder);
    // No longer busy; the button reads "Close".
    void EndProgress();

    void SetPosition(int percent);
    int Position() const { return position_; }
    void SetCaption(const std::string& caption);
    const std::string& Caption() const { return caption_; }
    void SetCloseEnabled(bool enabled);
    bool CloseEnabled() const { return closeEnabled_; }
    bool Busy() const { return busy_; }
    bool Visible() const { return visible_; }
    const std::string& Folder() const { return folder_; }
    const std::string& CloseCaption() const { return closeCaption_; }

    // Closes the window as the close box would (see RequestClose).
    void Close();

    // The close button: stops while busy, closes otherwise.
    void PressClose();
    // The window is asked to close: refused (false) while the close button is
    // disabled; otherwise a busy job is stopped and the main window enabled.
    bool RequestClose();
    // Esc closes the window when it is not busy.
    void PressEscape();

private:
    void ShowButton();

    IProgressPresenter& presenter_;
    IMainView& main_;
    std::function<void()> stop_;
    bool busy_ = false;
    bool visible_ = false;
    bool closeEnabled_ = true;
    int position_ = 0;
    std::string caption_;
    std::string closeCaption_;
    std::string folder_;
};

} // namespace morvane::burner
