// The progress window of a Create-DVD run (frmProcess), without drawing: the
// bar's position, the captions "N% " + text of the window and of the
// application, the close button that reads "Stop" while a run is going on
// and "Close" otherwise, the rules for closing while a run is going on, and
// the output folder that its "Output folder..." button opens. The dialog
// (or the command line) only draws what the presenter tells its view.
//
// Close rules: the close button stops a running run (the window stays until
// the run ends) and closes the window otherwise; Esc closes the window only
// when no run is going on; closing the window any other way (its close box)
// asks a running run to stop, enables the main window and hides the window.
#pragma once

#include <string>

namespace morvane::converter {

// What the progress window and the application around it show.
class ProgressView {
public:
    virtual void ShowProgressWindow() {} // not modal
    virtual void HideProgressWindow() {}
    virtual void ShowPosition(int /*percent*/) {} // 0..100
    virtual void ShowCaption(const std::string& /*caption*/) {}
    virtual void ShowApplicationTitle(const std::string& /*title*/) {}
    // `running`: a run is going on (the caption is then "Stop").
    virtual void ShowCloseButton(const std::string& /*caption*/, bool /*running*/) {}
    virtual void SetMainWindowEnabled(bool /*enabled*/) {}

protected:
    ~ProgressView() = default;
};

class ProgressPresenter {
public:
    // `mainCaption`: the main window's caption, which the application title
    // and the window's caption return to at the end of a run.
    ProgressPresenter(ProgressView& view, std::string mainCaption);

    // A run begins: no stop asked, the main window disabled, running with
    // "Stop" on the button, FOLDER remembered, the bar at 0, the window
    // shown, its caption "0% " + the progress text.
    void BeginRun(const std::string& folder);
    // A progress event: the bar, and both captions "N% " + text.
    void SetProgress(int percent);
    // The bar back to 0 (after a success, before EndRun), captions unchanged.
    void ResetBar();
    // The run is over: not running, "Close" on the button; the window
    // closes when `closeWindow`; both captions become the main caption.
    void EndRun(bool closeWindow);

    // The user asks to stop (the run reads StopRequested at its next event).
    void RequestStop() { stopRequested_ = true; }
    bool StopRequested() const { return stopRequested_; }

    // The close button, Esc, and any other way of closing the window.
    void PressClose();
    void PressEscape();
    void Close();

    bool Running() const { return running_; }
    bool Visible() const { return visible_; }
    int Position() const { return position_; }
    const std::string& Caption() const { return caption_; }
    const std::string& ApplicationTitle() const { return applicationTitle_; }
    const std::string& CloseCaption() const { return closeCaption_; }
    // The folder "Output folder..." opens: the last run's output folder.
    const std::string& OutputFolder() const { return folder_; }
    const std::string& MainCaption() const { return mainCaption_; }

private:
    void ShowButton();
    void SetCaptions(const std::string& caption, const std::string& applicationTitle);

    ProgressView& view_;
    std::string mainCaption_;
    bool running_ = false;
    bool visible_ = false;
    bool stopRequested_ = false;
    int position_ = 0;
    std::string caption_;
    std::string applicationTitle_;
    std::string closeCaption_;
    std::string folder_;
};

} // namespace morvane::converter
