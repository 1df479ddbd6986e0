// The progress of a long job (a Create-DVD run, a burn) as both applications
// show it in their progress window (frmProcess), without drawing: the bar's
// position, the captions "N% " + text of the window and of the application,
// the one button that reads "Stop" while a job runs and "Close" otherwise
// (disabled while the job cannot stop), the rules for closing while a job
// runs, and the folder of the job ("Output folder..." opens it). A window or
// a command line only draws what the progress tells its view.
//
// Close rules: the close button asks a running job to stop (the window
// stays until the job ends) and closes the window otherwise; Esc closes the
// window only when no job runs; any other way of closing the window (its
// close box) is refused while the button is disabled, and otherwise asks a
// running job to stop, enables the main window and hides the window.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "shell/job_user.h"
#include "shell/texts.h"

namespace morvane::shell {

// What the progress window draws.
class ProgressView {
public:
    virtual void ShowProgressWindow() {} // not modal
    virtual void HideProgressWindow() {}
    virtual void ShowPosition(int /*percent*/) {} // 0..100
    virtual void ShowCaption(const std::string& /*caption*/) {}
    virtual void ShowCloseButton(const std::string& /*caption*/, bool /*enabled*/) {}
    // A job begins (true) or has ended (false).
    virtual void ShowRunning(bool /*running*/) {}

protected:
    ~ProgressView() = default;
};

// The application's texts of its progress window.
struct JobProgressTexts {
    TextId caption; // "N% " + this while a job runs ("Creating DVD")
    TextId stop;    // the button while a job runs
    TextId close;   // the button otherwise
};

class JobProgress {
public:
    // `mainCaption`: the main window's caption, which the application title
    // and the window's caption return to at the end of a job.
    JobProgress(ProgressView& view, JobUser& user, JobProgressTexts texts, std::string mainCaption);

    // What asking to stop does besides setting StopRequested (the burn's
    // StopJob); none when the job reads StopRequested itself.
    void SetStopHandler(std::function<void()> stop) { stop_ = std::move(stop); }

    // A job begins: no stop asked, the main window disabled, running with
    // "Stop" on the button, FOLDER remembered, the bar at 0, the window
    // shown, its caption "0% " + the caption text.
    void BeginRun(const std::string& folder);
    // The bar alone.
    void SetPosition(int percent);
    // The bar, then both captions "N% " + text (ShowPercent).
    void SetProgress(int percent);
    // Both captions with the bar's percentage: the window's "N% " + the
    // caption text, the application's "N% " + the main caption.
    void ShowPercent();
    // The bar back to 0 (after a success, before EndRun), captions unchanged.
    void ResetBar() { SetPosition(0); }
    // The job is over: not running, "Close" on the button, enabled; the
    // window closes when `closeWindow`; both captions become the main
    // caption.
    void EndRun(bool closeWindow);
    // The button can be pressed (a burn cannot stop while it erases).
    void SetCloseEnabled(bool enabled);

    // The user asks to stop (the job reads StopRequested at its next event,
    // or the stop handler acts at once).
    void RequestStop();
    bool StopRequested() const { return stopRequested_; }

    // The close button, Esc, and any other way of closing the window.
    void PressClose();
    void PressEscape();
    void Close();
    // Whether the window may close now; when it may, a running job is asked
    // to stop and the main window is enabled.
    bool RequestClose();

    bool Running() const { return running_; }
    bool Visible() const { return visible_; }
    int Position() const { return position_; }
    bool CloseEnabled() const { return closeEnabled_; }
    const std::string& Caption() const { return caption_; }
    const std::string& ApplicationTitle() const { return applicationTitle_; }
    const std::string& CloseCaption() const { return closeCaption_; }
    // The folder of the last job (the converter's output folder, the
    // recorder of a burn); still known after the job.
    const std::string& Folder() const { return folder_; }
    const std::string& MainCaption() const { return mainCaption_; }

private:
    void ShowButton();
    void SetCaptions(const std::string& caption, const std::string& applicationTitle);

    ProgressView& view_;
    JobUser& user_;
    JobProgressTexts texts_;
    std::string mainCaption_;
    std::function<void()> stop_;
    bool running_ = false;
    bool visible_ = false;
    bool stopRequested_ = false;
    bool closeEnabled_ = true;
    int position_ = 0;
    std::string caption_;
    std::string applicationTitle_;
    std::string closeCaption_;
    std::string folder_;
};

// The time a job still needs once PERCENT of it has taken ELAPSED, at the
// pace so far; unknown (nullopt) at 0 % and from 100 % on.
std::optional<std::chrono::seconds> TimeLeft(std::chrono::steady_clock::duration elapsed,
                                             int percent);

} // namespace morvane::shell
