// How the converter's core talks to its user: messages (shell::Message with
// the converter's named texts), yes/no questions, and a chance to keep the
// user interface responsive during long work. A window shows dialogs; the
// command line prints and reads.
#pragma once

#include "shell/message.h"

namespace morvane::converter {

class ConverterUser {
public:
    virtual void ShowMessage(const shell::Message& message) = 0;
    // True for Yes.
    virtual bool Ask(const shell::Message& question) = 0;
    // Lets pending user-interface events be handled.
    virtual void ProcessPendingMessages() {}

protected:
    ~ConverterUser() = default;
};

} // namespace morvane::converter
