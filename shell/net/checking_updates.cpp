/*
 * Runs one update check on its own thread, started at construction. The thread fetches and reads
 * the update file and, for a newer version, puts a Yes/No question to the asker, then waits for
 * the answer outside the lock. stop_, asker_ and pending_ are shared with the owner's thread. The
 * destructor sets stop_, detaches the asker (withdrawing any pending question) and only then
 * joins, so a thread blocked on an answer can end.
 */
#include "shell/net/checking_updates.h"

#include <filesystem>
#include <utility>

#include <pthread.h>

#include "platform/maker/addresses.h"
#include "shell/net/version_text.h"
#include "shell/open_document.h"

namespace morvane::shell::net {

TCheckingUpdates::TCheckingUpdates(UpdateCheckSettings settings, UpdateAsker* asker)
    : check_(std::move(settings), &stop_), asker_(asker) {
    thread_ = std::thread([this] { Run(); });
}

TCheckingUpdates::~TCheckingUpdates() {
    stop_ = true;
    DetachAsker();
    if (thread_.joinable())
        thread_.join();
}

void TCheckingUpdates::DetachAsker() {
    const std::lock_guard lock(mutex_);
    asker_ = nullptr;
    if (pending_)
        pending_->Withdraw();
}

void TCheckingUpdates::Wait() {
    if (thread_.joinable())
        thread_.join();
}

void TCheckingUpdates::Run() noexcept {
    // Thread names hold 15 characters.
    pthread_setname_np(pthread_self(), "Checking update");
    try {
        if (!check_.IsDue())
            return;
        const std::string current = check_.CurrentVersion();
        const std::string path = check_.FetchUpdateFile();
        if (stop_) {
            std::error_code ignored;
            // A file fetched after a stop is deleted unread.
            std::filesystem::remove(path, ignored);
            return;
        }
        const std::optional<std::string> latest = check_.ReadUpdateFile(path);
        if (!latest || !IsNewerVersion(*latest, current) || stop_)
            return;
        AskAboutNewerVersion();
    } catch (...) {
        // Registry or file trouble ends the check; the user hears nothing.
    }
}

void TCheckingUpdates::AskAboutNewerVersion() {
    std::shared_ptr<UpdateAnswer> answer;
    {
        const std::lock_guard lock(mutex_);
        // Holding the mutex across Ask keeps DetachAsker from clearing asker_ in the middle of the
        // call; for the same reason Ask must not call DetachAsker.
        if (!asker_ || stop_)
            return;
        answer = pending_ = std::make_shared<UpdateAnswer>();
        asker_->Ask(MakeMessage(MessageKind::Confirmation, check_.Settings().question), answer);
    }
    // The wait happens after the lock is released, so DetachAsker can take the mutex and withdraw
    // this answer.
    if (answer->Wait() != MessageButton::Yes)
        return;
    const std::string page(maker::kDownloadPage);
    if (check_.Settings().openDocument)
        check_.Settings().openDocument(page);
    else
        OpenDocument(page);
}

} // namespace morvane::shell::net
