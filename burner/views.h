// What the burner's core needs from its windows. The desktop windows and the
// command line each implement these; the core holds the behaviour. The core
// calls them on the thread that runs it (the windows' thread). The progress
// of a burn is the shell's JobProgress, drawn by a shell::ProgressView.
#pragma once

#include <string>

#include "burner/size_bar.h"
#include "shell/job_user.h"

namespace morvane::burner {

// The burner's user: the main window and the application around it. Besides
// the shell's job user (messages, questions, the application's title, the
// main window enabled or not, pending window work), the DVD folder field,
// the size bar, the main caption, the erase-to-write hand-over and the
// chime.
class BurnerUser : public shell::JobUser {
public:
    // The DVD folder as the user sees and edits it.
    virtual std::string FolderText() const = 0;
    virtual void SetFolderText(const std::string& text) = 0;
    // The size of the image against the capacities of the discs.
    virtual void ShowSize(const SizeBar& bar) = 0;

    // The main window's caption.
    virtual std::string Caption() const = 0;

    // Calls the core's ContinueAfterErase once, 50 ms from now, from the
    // window's own loop (never from inside the engine's event).
    virtual void ScheduleContinueAfterErase() = 0;
    // The completion chime, returning when it has ended.
    virtual void PlayCompletionSound() = 0;

protected:
    ~BurnerUser() = default;
};

// The burning options: the recorder to use, the disc title and whether the
// disc is ejected after a successful burn.
class OptionsView {
public:
    virtual ~OptionsView() = default;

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

} // namespace morvane::burner
