// The background update check: a thread, started on construction, that runs
// one UpdateCheck when it is due and, when the update file names a newer
// version of the program, asks the user (through the window side's
// UpdateAsker) whether to open the maker's download page.
//
// Nothing escapes the thread: no connection, a bad update file, a malformed
// version text or a version list without this program end the check quietly.
// Destroying the checker stops a running download and waits for the thread;
// the question is never sent once the asker has been detached.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "shell/net/update_check.h"
#include "shell/net/update_question.h"

namespace morvane::shell::net {

class TCheckingUpdates {
public:
    // ASKER (may be null) must stay valid until DetachAsker() or the
    // checker's destruction.
    TCheckingUpdates(UpdateCheckSettings settings, UpdateAsker* asker);
    ~TCheckingUpdates();
    TCheckingUpdates(const TCheckingUpdates&) = delete;
    TCheckingUpdates& operator=(const TCheckingUpdates&) = delete;

    // After this returns the asker is never called again, and a question
    // still waiting for its answer counts as No. Not to be called from
    // UpdateAsker::Ask.
    void DetachAsker();

    // Blocks until the check has ended by itself.
    void Wait();

private:
    void Run() noexcept;
    void AskAboutNewerVersion();

    UpdateCheck check_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    UpdateAsker* asker_;
    std::shared_ptr<UpdateAnswer> pending_;
    std::thread thread_;
};

} // namespace morvane::shell::net
