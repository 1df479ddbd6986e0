// The blocking download of one web address (http or https) into a file, with
// an optional progress callback that may cancel it.
//
// The body is taken in blocks of up to 1023 bytes; after each block the
// callback hears the announced length (0 when the server announced none), the
// cancel flag and the bytes received so far. The file appears (or is
// replaced) only when the whole body of a successful answer has arrived: an
// error answer, a cut-off body, a cancel, a timeout or a full disk leave the
// previous copy as it was and no other file behind.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace morvane::shell::net {

struct TransferOptions {
    // Giving up on a server that does not answer the connection.
    std::chrono::seconds connectTimeout{30};
    // Giving up when no byte of the body has arrived for this long (waiting
    // for the answer included).
    std::chrono::seconds stallTimeout{60};
    // The largest body accepted, announced or not.
    int64_t maxBytes = int64_t{2} << 30;
    // A PEM file of the certificates to trust in place of the system's (for a
    // private server); empty: the system's certificate store.
    std::string caFile;
    // Set from another thread to end a running download (as a cancel).
    const std::atomic<bool>* stop = nullptr;
};

// How the last download ended.
enum class DownloadOutcome {
    Succeeded,
    Cancelled, // by the progress callback or the stop flag
    Failed,    // connection, answer, size, time or disk
};

class TDownloader {
public:
    // Called after each block with (owner, this downloader, announced length
    // or 0, the cancel flag, bytes received so far). Setting the flag ends
    // the download after this block.
    using ProgressCallback = std::function<void(void* owner, TDownloader& sender, int64_t total,
                                                bool& cancel, int64_t received)>;

    static constexpr size_t kBlockSize = 1023;
    // The name this program gives itself in requests.
    static constexpr const char* kAgent = "Test";

    TDownloader() = default;
    TDownloader(void* owner, ProgressCallback callback, TransferOptions options = {});
    explicit TDownloader(TransferOptions options);

    TransferOptions& Options() { return options_; }

    // Downloads ADDRESS ("http://host[:port]/path", "https://...", or
    // "host/path" for plain http) into FILE, whose folder must exist. True
    // only when a 2xx answer delivered a non-empty body whole (as long as
    // announced) and FILE now holds it. Only http and https are spoken, also
    // when the server redirects. Never throws.
    bool DownloadToFile(const std::string& address, const std::string& file);

    DownloadOutcome LastOutcome() const { return outcome_; }
    // Why the last download did not succeed (for logs); empty after success.
    const std::string& LastError() const { return error_; }

private:
    struct Transfer;
    bool Run(const std::string& address, const std::string& file);

    void* owner_ = nullptr;
    ProgressCallback callback_;
    TransferOptions options_;
    DownloadOutcome outcome_ = DownloadOutcome::Failed;
    std::string error_;
};

} // namespace morvane::shell::net
