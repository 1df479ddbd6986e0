// How a long job of an application (a Create-DVD run, a burn) talks to its
// user: messages, yes/no questions, the application's title and main window
// while the job runs, a chance to keep the user interface responsive, and a
// stop asked from outside the progress window. A window shows dialogs; a
// command line prints and reads. The job's progress window is JobProgress's
// business (shell/job_progress.h).
//
// Each application's own questions are methods of its own user, which
// derives from this one.
#pragma once

#include <string>

#include "shell/message.h"

namespace morvane::shell {

class JobUser {
public:
    // Shows the message with its buttons (OK).
    virtual void ShowMessage(const Message& message) = 0;
    // Puts the question (Yes and No) and answers true for Yes; No when
    // nobody can answer.
    virtual bool Ask(const Message& question) = 0;
    // Lets pending user-interface events be handled (repaint, input).
    virtual void ProcessPendingMessages() {}
    // A stop asked from outside the progress window (a signal on the
    // command line).
    virtual bool StopRequested() { return false; }

    // The application's title as the task bar shows it: "N% " + the main
    // caption while a job runs.
    virtual void SetApplicationTitle(const std::string& /*title*/) {}
    // The main window, disabled while a job's progress window is up.
    virtual void SetMainWindowEnabled(bool /*enabled*/) {}

protected:
    ~JobUser() = default;
};

} // namespace morvane::shell
