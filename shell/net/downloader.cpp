/*
 * Downloads one http or https address into a file with libcurl. Run checks and rebuilds the
 * address, then sets up a transfer handle whose callbacks feed a Transfer. Afterwards it decides
 * the outcome from what the callbacks recorded and what libcurl returned. On the first body bytes,
 * Transfer checks the status and the length and creates the part file. It then writes the body
 * block by block under the size limit, reports to the owner's callback, and aborts on a cancel,
 * the options' stop flag or a stall. Only a complete body with a success status is committed;
 * error_ and outcome_ describe every other end.
 */
#include "shell/net/downloader.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <string_view>
#include <utility>

#include "shell/net/curl_handles.h"
#include "shell/net/part_file.h"
#include "shell/net/url_parser.h"

namespace morvane::shell::net {

namespace {

// "http" or "https" from the address's scheme ("http" when it has none);
// empty for any other scheme.
std::string SchemeOf(const std::string& address) {
    const size_t separator = address.find("://");
    if (separator == std::string::npos)
        return "http";
    std::string scheme = address.substr(0, separator);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "http" || scheme == "https" ? scheme : std::string();
}

bool IsSuccessStatus(long status) {
    return status >= 200 && status <= 299;
}

} // namespace

// One running download: what the libcurl callbacks need and what they found.
struct TDownloader::Transfer {
    TDownloader& downloader;
    CURL* curl;
    std::string target;
    std::optional<PartFile> part;
    // total stays 0 when the server announced no length, and Run then skips the length comparison.
    int64_t total = 0;
    int64_t received = 0;
    // cancel is handed by reference to the owner's callback, which may set it; OnBody also sets it
    // when Take throws.
    bool cancel = false;
    // started makes Start run only once, on the first body bytes.
    bool started = false;
    // When a byte last arrived (or the transfer began).
    curl_off_t lastCount = 0;
    std::chrono::steady_clock::time_point lastArrival = std::chrono::steady_clock::now();
    std::string failure; // set by a callback that ended the transfer

    bool Stopped() const {
        const auto* stop = downloader.options_.stop;
        // When the options give a stop flag, it is polled before each block and in every progress
        // call, so a stop takes effect within one block or one progress call.
        return stop && stop->load(std::memory_order_relaxed);
    }

    // The first bytes of a body: look at the answer, then open the file.
    bool Start() {
        started = true;
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        // A status other than 2xx fails before the file is created, so an error page is never
        // written into a part file.
        if (!IsSuccessStatus(status)) {
            failure = "the server answered with status " + std::to_string(status);
            return false;
        }
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        // libcurl reports -1 for an unknown length; both that and 0 become a total of 0, meaning
        // unknown.
        total = length > 0 ? static_cast<int64_t>(length) : 0;
        // An announced length over the limit fails before any byte is written; with an unknown
        // length the per-block check in Take holds the limit instead.
        if (total > downloader.options_.maxBytes) {
            failure = "the file is larger than " + std::to_string(downloader.options_.maxBytes) +
                      " bytes";
            return false;
        }
        auto created = PartFile::Create(target);
        if (!created) {
            failure = created.Message();
            return false;
        }
        // The part file exists only from here on; without it Run reports that the server sent no
        // data.
        part.emplace(std::move(*created));
        return true;
    }

    // Takes a piece of the body block by block; false ends the transfer.
    bool Take(std::string_view data) {
        if (!started && !Start())
            return false;
        while (!data.empty()) {
            if (cancel || Stopped())
                return false;
            // Large pieces are split so that cancel, stop and the size limit are checked, and the
            // owner's callback is called, at least every kBlockSize bytes.
            const std::string_view block = data.substr(0, kBlockSize);
            data.remove_prefix(block.size());
            // The limit is tested before writing, so the part file never exceeds maxBytes: with
            // maxBytes 1000, 900 received and a 200-byte block, the transfer fails and none of
            // that block is written.
            if (received + static_cast<int64_t>(block.size()) > downloader.options_.maxBytes) {
                failure = "the file is larger than " +
                          std::to_string(downloader.options_.maxBytes) + " bytes";
                return false;
            }
            if (!part->Write(block)) {
                failure = "cannot write " + part->Path();
                return false;
            }
            received += static_cast<int64_t>(block.size());
            // The callback gets a total of 0 while the length is unknown, and it may set cancel,
            // which the next pass or the return below sees.
            if (downloader.callback_)
                downloader.callback_(downloader.owner_, downloader, total, cancel, received);
        }
        // A cancel set by the last block's callback still ends the transfer.
        return !cancel;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const size_t bytes = size * count;
        try {
            // Returning fewer bytes than given makes libcurl end the transfer with a write error;
            // Run then reports the failure or cancel recorded here instead of that error.
            return transfer->Take(std::string_view(data, bytes)) ? bytes : 0;
        } catch (...) {
            // A callback that throws ends the download like a cancel.
            transfer->cancel = true;
            return 0;
        }
    }

    // Also called about once a second while nothing arrives.
    static int OnProgress(void* self, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t) {
        auto* transfer = static_cast<Transfer*>(self);
        // A non-zero return aborts the transfer inside libcurl; afterwards Run checks cancel and
        // Stopped to report it as cancelled.
        if (transfer->cancel || transfer->Stopped())
            return 1;
        const auto now = std::chrono::steady_clock::now();
        // Any change in the downloaded count restarts the stall clock.
        if (downloaded != transfer->lastCount) {
            transfer->lastCount = downloaded;
            transfer->lastArrival = now;
            return 0;
        }
        const auto stall = transfer->downloader.options_.stallTimeout;
        // With a 30 s stallTimeout, a count unchanged since 29 s ago lets the transfer go on; at
        // 30 s it fails with the stall message.
        if (now - transfer->lastArrival < stall)
            return 0;
        transfer->failure = "no data arrived for " + std::to_string(stall.count()) + " seconds";
        return 1;
    }
};

TDownloader::TDownloader(void* owner, ProgressCallback callback, TransferOptions options)
    : owner_(owner), callback_(std::move(callback)), options_(std::move(options)) {}

TDownloader::TDownloader(TransferOptions options) : options_(std::move(options)) {}

bool TDownloader::DownloadToFile(const std::string& address, const std::string& file) {
    // outcome_ and error_ are reset first so a previous run's result never carries over, and
    // exceptions from Run become error_ text with the outcome Failed.
    outcome_ = DownloadOutcome::Failed;
    error_.clear();
    try {
        return Run(address, file);
    } catch (const std::exception& e) {
        error_ = e.what();
    } catch (...) {
        error_ = "the download failed";
    }
    return false;
}

bool TDownloader::Run(const std::string& address, const std::string& file) {
    const std::string scheme = SchemeOf(address);
    if (scheme.empty()) {
        error_ = "only http and https addresses can be downloaded: " + address;
        return false;
    }
    if (file.empty()) {
        error_ = "no file to download into";
        return false;
    }
    // The address is split into host and path, then rebuilt below with the scheme that SchemeOf
    // checked.
    const TURLParser parts(address);
    // Declared in the order the transfer handle needs them to outlive it.
    char curlError[CURL_ERROR_SIZE] = {};
    CurlUrl url(curl_url());
    CurlEasy curl = NewCurlEasy();
    if (!curl || !url) {
        error_ = "cannot set up the download";
        return false;
    }
    // The path goes out as written (a space stays a space); callers encode
    // what needs encoding.
    const std::string whole = scheme + "://" + parts.Host() + parts.Path();
    if (curl_url_set(url.get(), CURLUPART_URL, whole.c_str(), CURLU_ALLOW_SPACE) != CURLUE_OK) {
        error_ = "not a valid address: " + address;
        return false;
    }

    // transfer lives in this frame for the whole of curl_easy_perform, which is the only time the
    // callbacks use its address.
    Transfer transfer{*this, curl.get(), file};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_CURLU, url.get());
    // Both the first request and every redirect are limited to http and https, and at most 10
    // redirects are followed.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, kAgent);
    // NOSIGNAL keeps libcurl from using signals for its timeouts, as needed when downloads run on
    // threads other than the main one.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Peer and host-name verification stay on; caFile, when set, replaces the default certificate
    // bundle.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.caFile.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, options_.caFile.c_str());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options_.connectTimeout.count()));
    // libcurl also refuses a transfer whose announced size exceeds maxBytes, on top of the checks
    // in Transfer.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxBytes));
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    // libcurl does not call the progress function unless NOPROGRESS is 0, and OnProgress needs
    // those calls to cancel and to detect stalls.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    const CURLcode result = curl_easy_perform(h);

    // Cancel and stop are tested first because they make libcurl return an abort code whose text
    // would hide the reason.
    if (transfer.cancel || transfer.Stopped()) {
        outcome_ = DownloadOutcome::Cancelled;
        error_ = "the download was cancelled";
        return false;
    }
    // A callback's own reason (status, size, write or stall) is reported in place of libcurl's
    // general abort or write error.
    if (!transfer.failure.empty()) {
        error_ = transfer.failure;
        return false;
    }
    if (result != CURLE_OK) {
        error_ = curlError[0] ? curlError : curl_easy_strerror(result);
        return false;
    }
    // The status is checked again because an answer without a body never calls Start.
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (!IsSuccessStatus(status)) {
        error_ = "the server answered with status " + std::to_string(status);
        return false;
    }
    // A 2xx answer with an empty body leaves no part file and no bytes, and it fails here.
    if (!transfer.part || transfer.received == 0) {
        error_ = "the server sent no data";
        return false;
    }
    // An announced length must match exactly: 900 of 1000 bytes fails.
    if (transfer.total != 0 && transfer.received != transfer.total) {
        error_ = "the server sent " + std::to_string(transfer.received) + " of " +
                 std::to_string(transfer.total) + " bytes";
        return false;
    }
    // Only here does the part file become the result; every failure above returns before Commit.
    if (auto committed = transfer.part->Commit(); !committed) {
        error_ = committed.Message();
        return false;
    }
    outcome_ = DownloadOutcome::Succeeded;
    return true;
}

} // namespace morvane::shell::net
