// What the download window does, without the window: one download of an
// address into a file with the progress shown on the window's track and in
// its status text, and "Cancel" that stops a running download or, before
// one, closes the window. The window implements DownloadView and keeps itself
// responsive in ProcessPendingEvents.
#pragma once

#include <optional>
#include <string>

#include "shell/net/downloader.h"

namespace morvane::shell::net {

class DownloadView {
public:
    // The fill's new width and the new status text; called only while the
    // length of the download is known.
    virtual void ShowProgress(int fillWidth, const std::string& text) = 0;
    // Lets the window repaint and take clicks (on "Cancel", say).
    virtual void ProcessPendingEvents() = 0;

protected:
    ~DownloadView() = default;
};

enum class DownloadWindowResult { Ok, Cancel };

class DownloadWindowCore {
public:
    // The track of the window's progress bar.
    static constexpr int kTrackWidth = 333;

    DownloadWindowCore(std::string address, std::string file, TransferOptions options = {});

    const std::string& Address() const { return address_; }
    const std::string& File() const { return file_; }
    bool Busy() const { return busy_; }

    // "Download and install": downloads (blocking, showing progress on VIEW)
    // and tells how the window closes: Ok when the file arrived, Cancel when
    // it did not or when the address or the file is empty.
    DownloadWindowResult Download(DownloadView& view);

    // "Cancel": while a download runs, stops it after the current block and
    // returns false (the window stays until the download returns); otherwise
    // returns true: the window closes with Cancel.
    bool Cancel();

    // Why the download did not succeed, for logs.
    const std::string& LastError() const { return error_; }

private:
    std::string address_;
    std::string file_;
    TransferOptions options_;
    bool busy_ = false;
    bool cancel_ = false;
    std::string error_;
};

} // namespace morvane::shell::net
