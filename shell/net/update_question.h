// The one contact of the update check with the windows: a question the
// window side shows on the user-interface thread, and the answer it gives
// back to the checker's thread.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "shell/message.h"

namespace morvane::shell::net {

// The answer to one question, shared by the checker's thread (which waits for
// it) and the user-interface thread (which gives it). Withdrawn when the
// checker stops waiting: a question not shown yet need not be shown then.
class UpdateAnswer {
public:
    // The user-interface side: the button the user pressed. Only the first
    // answer counts; an answer after withdrawal is ignored.
    void Give(MessageButton button);
    // The user-interface side: false once nobody waits for the answer any more.
    bool Wanted() const;

    // The checker's side: blocks until an answer is given or the question is
    // withdrawn (nullopt).
    std::optional<MessageButton> Wait();
    void Withdraw();

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<MessageButton> answer_;
    bool withdrawn_ = false;
};

// Implemented by the window side.
class UpdateAsker {
public:
    // Called on the checker's thread. Arranges for QUESTION (a confirmation
    // with Yes and No) to be shown on the user-interface thread, and for the
    // button pressed to be given to ANSWER; returns at once, without waiting
    // for the user-interface thread and without calling back into the checker.
    virtual void Ask(const Message& question, std::shared_ptr<UpdateAnswer> answer) = 0;

protected:
    ~UpdateAsker() = default;
};

} // namespace morvane::shell::net
