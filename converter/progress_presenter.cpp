/*
 * Holds the progress window's state and passes each change to the view at once. BeginRun,
 * SetProgress and EndRun drive a run, while PressClose, PressEscape and Close apply the close
 * rules. The stored captions, position and button text mirror what the view was last told, so
 * callers can read them back. The run's own code polls StopRequested; the presenter never stops it
 * directly.
 */
#include "converter/progress_presenter.h"

#include <algorithm>
#include <utility>

#include "converter/texts.h"

namespace morvane::converter {

ProgressPresenter::ProgressPresenter(ProgressView& view, std::string mainCaption)
    : view_(view), mainCaption_(std::move(mainCaption)), caption_(mainCaption_),
      applicationTitle_(mainCaption_), closeCaption_(shell::Text(texts::kClose)) {}

void ProgressPresenter::ShowButton() {
    view_.ShowCloseButton(closeCaption_, running_);
}

void ProgressPresenter::SetCaptions(const std::string& caption,
                                    const std::string& applicationTitle) {
    caption_ = caption;
    applicationTitle_ = applicationTitle;
    view_.ShowCaption(caption_);
    view_.ShowApplicationTitle(applicationTitle_);
}

void ProgressPresenter::BeginRun(const std::string& folder) {
    stopRequested_ = false;
    view_.SetMainWindowEnabled(false);
    running_ = true;
    closeCaption_ = shell::Text(texts::kStop);
    ShowButton();
    folder_ = folder;
    position_ = 0;
    view_.ShowPosition(position_);
    visible_ = true;
    view_.ShowProgressWindow();
    // Only the window caption gets the prefix here; the application title changes at the first
    // SetProgress.
    caption_ = "0% " + shell::Text(texts::kProgressCaption);
    view_.ShowCaption(caption_);
}

void ProgressPresenter::SetProgress(int percent) {
    // Values outside 0..100 are clamped, so SetProgress(130) shows 100% and SetProgress(-5) shows
    // 0%.
    position_ = std::clamp(percent, 0, 100);
    view_.ShowPosition(position_);
    const std::string prefix = std::to_string(position_) + "% ";
    SetCaptions(prefix + shell::Text(texts::kProgressCaption), prefix + mainCaption_);
}

void ProgressPresenter::ResetBar() {
    position_ = 0;
    view_.ShowPosition(position_);
}

void ProgressPresenter::EndRun(bool closeWindow) {
    running_ = false;
    closeCaption_ = shell::Text(texts::kClose);
    ShowButton();
    // running_ is already false here, so Close only hides the window and asks for no stop.
    if (closeWindow)
        Close();
    SetCaptions(mainCaption_, mainCaption_);
}

void ProgressPresenter::PressClose() {
    if (running_)
        RequestStop();
    else
        Close();
}

void ProgressPresenter::PressEscape() {
    if (!running_)
        Close();
}

void ProgressPresenter::Close() {
    // While a run is going, Close only flags a stop. The run keeps going, and its EndRun later
    // sets the button and captions.
    if (running_)
        RequestStop();
    // The main window is enabled even when the progress window is already hidden.
    view_.SetMainWindowEnabled(true);
    if (!visible_)
        return;
    visible_ = false;
    view_.HideProgressWindow();
}

} // namespace morvane::converter
