// What the burner's core needs from its windows. The desktop windows and the
// command line each implement these; the core holds the behaviour.
#pragma once

#include <string>

#include "burner/size_bar.h"

namespace morvane::burner {

enum class TMessageKind { Information, Error };

// The main window (frmMain) and the application around it.
class IMainView {
public:
    virtual ~IMainView() = default;

    // The translation component's message dialog: OK only.
    virtual void ShowMessage(const std::string& text, TMessageKind kind) = 0;
    // The same dialog with Yes and No; true for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;

    // The folder field edInput.
    virtual std::string InputText() const = 0;
    virtual void SetInputText(const std::string& text) = 0;
    // shSize, lblSize and the hints.
    virtual void ShowSize(const TSizeBar& bar) = 0;

    // The main window's caption, and the application's title (task bar).
    virtual std::string Caption() const = 0;
    virtual void SetApplicationTitle(const std::string& title) = 0;
    virtual void SetMainWindowEnabled(bool enabled) = 0;

    // Lets pending window work happen (repaint, input).
    virtual void ProcessMessages() = 0;
    // tmErasingComplete: calls the core's ContinueAfterErase once, 50 ms
    // from now, from the window's own loop.
    virtual void StartErasingCompleteTimer() = 0;
    // The completion chime, returning when it has ended.
    virtual void PlayCompletionSound() = 0;
};

// The burning options dialog (frmBurningOptions).
class IOptionsView {
public:
    virtual ~IOptionsView() = default;

    // cbRecorder: names, each with the engine's index stored beside it.
    virtual void ClearRecorders() = 0;
    virtual void AddRecorder(const std::string& name, int deviceIndex) = 0;
    virtual int RecorderCount() const = 0;
    virtual void SelectRecorder(int position) = 0;
    // The engine index stored with the selected entry; -1 without selection.
    virtual int SelectedRecorderIndex() const = 0;

    virtual std::string DiscTitle() const = 0; // edTitle
    virtual bool EjectChecked() const = 0;     // chEject
    virtual void SetEjectChecked(bool checked) = 0;
};

// How the progress window (frmProcess) shows itself; its behaviour is
// TProgressWindow's.
class IProgressPresenter {
public:
    virtual ~IProgressPresenter() = default;
    virtual void ShowWindow() = 0; // not modal
    virtual void HideWindow() = 0;
    virtual void ShowPosition(int percent) = 0; // pbProgress
    virtual void ShowCaption(const std::string& caption) = 0;
    virtual void ShowCloseButton(const std::string& caption, bool enabled) = 0;
};

} // namespace morvane::burner
