/*
 * Wraps one TDownloader run for the download window. Download blocks while the downloader's
 * callback draws the progress and lets the window handle events. After each block the callback
 * copies cancel_ into the downloader's cancel flag, so a Cancel() clicked during those events
 * stops the transfer. busy_ tells Cancel whether a download is running.
 */
#include "shell/net/download_window_core.h"

#include <utility>

#include "shell/net/download_progress.h"

namespace morvane::shell::net {

namespace {

// Lets the captureless callback reach the view and the window's cancel flag through the
// downloader's void* owner.
struct Progress {
    DownloadView& view;
    const bool& cancel;
};

} // namespace

DownloadWindowCore::DownloadWindowCore(std::string address, std::string file,
                                       TransferOptions options)
    : address_(std::move(address)), file_(std::move(file)), options_(std::move(options)) {}

DownloadWindowResult DownloadWindowCore::Download(DownloadView& view) {
    // A second Download started from within ProcessPendingEvents is refused.
    if (busy_)
        return DownloadWindowResult::Cancel;
    if (address_.empty() || file_.empty()) {
        error_ = "no address or no file to download into";
        return DownloadWindowResult::Cancel;
    }
    cancel_ = false;
    busy_ = true;
    Progress progress{view, cancel_};
    TDownloader downloader(
        &progress,
        [](void* owner, TDownloader&, int64_t total, bool& cancel, int64_t received) {
            auto& self = *static_cast<Progress*>(owner);
            const auto fill = ProgressFillWidth(kTrackWidth, received, total);
            const auto text = ProgressText(received, total);
            if (fill && text)
                self.view.ShowProgress(*fill, *text);
            // Events are handled even while the length is unknown, so Cancel stays clickable
            // without any progress shown.
            self.view.ProcessPendingEvents();
            cancel = self.cancel;
        },
        options_);
    const bool done = downloader.DownloadToFile(address_, file_);
    busy_ = false;
    error_ = downloader.LastError();
    return done ? DownloadWindowResult::Ok : DownloadWindowResult::Cancel;
}

bool DownloadWindowCore::Cancel() {
    if (!busy_)
        return true;
    cancel_ = true;
    return false;
}

} // namespace morvane::shell::net
