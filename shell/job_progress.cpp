/*
 * Keeps the progress window's state and passes each change on to the view and the job's user.
 * BeginRun disables the main window and shows the window at 0 %, SetProgress moves the bar and
 * rewrites both captions, and EndRun restores an enabled Close button and the main caption. Every
 * way of closing goes through RequestClose. It refuses while the button is disabled; otherwise it
 * stops a running job and re-enables the main window.
 */
#include "shell/job_progress.h"

#include <algorithm>
#include <utility>

namespace morvane::shell {

JobProgress::JobProgress(ProgressView& view, JobUser& user, JobProgressTexts texts,
                         std::string mainCaption)
    : view_(view), user_(user), texts_(texts), mainCaption_(std::move(mainCaption)),
      caption_(mainCaption_), applicationTitle_(mainCaption_), closeCaption_(Text(texts_.close)) {}

void JobProgress::ShowButton() {
    view_.ShowCloseButton(closeCaption_, closeEnabled_);
}

void JobProgress::SetCaptions(const std::string& caption, const std::string& applicationTitle) {
    caption_ = caption;
    applicationTitle_ = applicationTitle;
    view_.ShowCaption(caption_);
    user_.SetApplicationTitle(applicationTitle_);
}

void JobProgress::BeginRun(const std::string& folder) {
    stopRequested_ = false;
    user_.SetMainWindowEnabled(false);
    running_ = true;
    view_.ShowRunning(true);
    closeCaption_ = Text(texts_.stop);
    ShowButton();
    folder_ = folder;
    SetPosition(0);
    visible_ = true;
    view_.ShowProgressWindow();
    caption_ = "0% " + Text(texts_.caption);
    view_.ShowCaption(caption_);
}

void JobProgress::SetPosition(int percent) {
    // Values out of range are pinned: -5 shows 0 and 130 shows 100.
    position_ = std::clamp(percent, 0, 100);
    view_.ShowPosition(position_);
}

void JobProgress::SetProgress(int percent) {
    SetPosition(percent);
    ShowPercent();
}

void JobProgress::ShowPercent() {
    const std::string prefix = std::to_string(position_) + "% ";
    // At 42 the window reads "42% " + the caption text, and the task bar reads "42% " + the main
    // caption.
    SetCaptions(prefix + Text(texts_.caption), prefix + mainCaption_);
}

void JobProgress::EndRun(bool closeWindow) {
    running_ = false;
    closeCaption_ = Text(texts_.close);
    closeEnabled_ = true;
    ShowButton();
    view_.ShowRunning(false);
    // Close runs after closeEnabled_ was set to true above, so RequestClose cannot refuse it here.
    if (closeWindow)
        Close();
    SetCaptions(mainCaption_, mainCaption_);
}

void JobProgress::SetCloseEnabled(bool enabled) {
    closeEnabled_ = enabled;
    ShowButton();
}

void JobProgress::RequestStop() {
    stopRequested_ = true;
    if (stop_)
        stop_();
}

void JobProgress::PressClose() {
    if (running_)
        RequestStop();
    else
        Close();
}

void JobProgress::PressEscape() {
    if (!running_)
        Close();
}

bool JobProgress::RequestClose() {
    if (!closeEnabled_)
        return false;
    if (running_)
        RequestStop();
    user_.SetMainWindowEnabled(true);
    return true;
}

void JobProgress::Close() {
    // A hidden window still gets RequestClose's effects (a stop request and an enabled main
    // window); only the hide is skipped.
    if (!RequestClose() || !visible_)
        return;
    visible_ = false;
    view_.HideProgressWindow();
}

std::optional<std::chrono::seconds> TimeLeft(std::chrono::steady_clock::duration elapsed,
                                             int percent) {
    if (percent <= 0 || percent >= 100)
        return std::nullopt;
    // The elapsed time is scaled by the share still to do: 60 s at 25 % gives 60 × 75 / 25 = 180
    // s.
    return std::chrono::duration_cast<std::chrono::seconds>(elapsed * (100 - percent) / percent);
}

} // namespace morvane::shell
