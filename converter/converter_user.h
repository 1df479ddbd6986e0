// How the converter's core talks to its user: the shell's job user
// (messages with the converter's named texts, yes/no questions, the
// application's title and main window, a chance to keep the user interface
// responsive, a stop asked from outside) and the converter's own question,
// what to do once the DVD is made. A window shows dialogs; the command line
// prints and reads.
#pragma once

#include <cstdint>

#include "shell/job_user.h"

namespace morvane::converter {

class ConverterUser : public shell::JobUser {
public:
    // The launch choice dialog: shows `choice` and may change it; the change
    // is kept even when the user cancels. False for Cancel.
    virtual bool ChooseLaunch(int32_t& choice) = 0;

protected:
    ~ConverterUser() = default;
};

} // namespace morvane::converter
