// What the burner's core needs from its windows. The desktop windows and the
// command line each implement these; the core holds the behaviour. The core
// calls them on the thread that runs it (the windows' thread).
#pragma once

#include <string>

#include "burner/size_bar.h"
#include "shell/message.h"

namespace morvane::burner {

// The main window and the application around it.
class IMainView {
public:
    virtual ~IMainView() = default;

    // Shows the message in the message dialog with its buttons (OK).
    virtual void ShowMessage(const shell::Message& message) = 0;
    // Puts the question (a confirmation with Yes and No) and answers with the
    // button chosen; No when nobody can answer.
    virtual shell::MessageButton Ask(const shell::Message& question) = 0;

    // The DVD folder as the user sees and edits it.
    virtual std::string FolderText() const = 0;
    virtual void SetFolderText(const std::string& text) = 0;
    // The size of the image against the capacities of the discs.
    virtual void ShowSize(const TSizeBar& bar) = 0;

    // The main window's caption, and the application's title (task bar).
    virtual std::string Caption() const = 0;
    virtual void SetApplicationTitle(const std::string& title) = 0;
    virtual void SetMainWindowEnabled(bool enabled) = 0;

    // Lets pending window work happen (repaint, input).
    virtual void ProcessMessages() = 0;
    // Calls the core's ContinueAfterErase once, 50 ms from now, from the
    // window's own loop (never from inside the engine's event).
    virtual void ScheduleContinueAfterErase() = 0;
    // The completion chime, returning when it has ended.
    virtual void PlayCompletionSound() = 0;
};

// The burning options: the recorder to use, the disc title and whether the
// disc is ejected after a successful burn.
class IOptionsView {
public:
    virtual ~IOptionsView() = default;

    // The recorders by name, each with the engine's index stored beside it.
    virtual void ClearRecorders() = 0;
    virtual void AddRecorder(const std::string& name, int deviceIndex) = 0;
    virtual int RecorderCount() const = 0;
    virtual void SelectRecorder(int position) = 0;
    // The engine index stored with the chosen recorder; -1 without a choice.
    virtual int SelectedRecorderIndex() const = 0;

    // The volume label of the next disc as the user typed it.
    virtual std::string DiscTitle() const = 0;
    virtual bool EjectAfterBurning() const = 0;
    virtual void SetEjectAfterBurning(bool eject) = 0;
};

// How the progress of a burn shows itself; its behaviour is
// TProgressWindow's.
class IProgressPresenter {
public:
    virtual ~IProgressPresenter() = default;
    virtual void ShowWindow() = 0; // not modal
    virtual void HideWindow() = 0;
    virtual void ShowPosition(int percent) = 0; // 0 to 100
    virtual void ShowCaption(const std::string& caption) = 0;
    // The one button: "Stop" while busy, "Close" otherwise.
    virtual void ShowCloseButton(const std::string& caption, bool enabled) = 0;
};

} // namespace morvane::burner
