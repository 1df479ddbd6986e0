// How fast TDownloader stores a large file from a server on 127.0.0.1 (blocks
// of 1023 bytes with a progress callback, a part file flushed to the disk and
// renamed into place), against libcurl writing the same answer straight into
// a file. Over http and https; medians of alternating rounds. Prints figures
// and their ratio; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "shell/net/curl_handles.h"
#include "shell/net/downloader.h"
#include "tests/shell/net/test_server.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace morvane::shell::net;
using Clock = std::chrono::steady_clock;

// 64 << 20 bytes is 64 MiB (67,108,864 bytes); the mib computation divides it back to 64 for the
// printed size and the MiB/s figures.
constexpr size_t kSize = size_t{64} << 20;
// Each round times both downloads once, so each median is taken over three runs.
constexpr int kRounds = 3;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The vector is taken by value and the copy is sorted. With three values it returns the one at
// index 1, so one unusually slow or fast run does not move the result.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The reference: one libcurl transfer written as it arrives.
bool DirectDownload(const std::string& address, const std::string& file,
                    const std::string& caFile) {
    CurlEasy curl = NewCurlEasy();
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!curl || !out)
        return false;
    curl_easy_setopt(curl.get(), CURLOPT_URL, address.c_str());
    // Only the https run has a CA file, which makes libcurl accept the test server's certificate.
    if (!caFile.empty())
        curl_easy_setopt(curl.get(), CURLOPT_CAINFO, caFile.c_str());
    // No write function is set, so libcurl's default one writes the received body into OUT with
    // fwrite.
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, out);
    const bool ok = curl_easy_perform(curl.get()) == CURLE_OK;
    std::fclose(out);
    return ok;
}

int Run(bool https) {
    morvane::test::TempFolder folder;
    std::unique_ptr<test::TestServer> server;
    std::string caFile;
    if (https) {
        const auto certificate = test::TestCertificate::Make(folder.Path());
        caFile = certificate.certificateFile;
        server = std::make_unique<test::TestServer>(certificate);
    } else {
        server = std::make_unique<test::TestServer>();
    }
    // Byte i holds i * 31 % 251, a pattern that repeats every 251 bytes; byte 9, for instance, is
    // 279 % 251 = 28.
    std::string body(kSize, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 31 % 251);
    server->Serve("/big.bin", {200, body});
    const std::string address = server->Address("/big.bin");

    std::vector<double> ours;
    std::vector<double> direct;
    // This counts progress callbacks over all rounds, and the print divides by kRounds for a
    // per-file figure.
    long callbacks = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Round 0 runs TDownloader then libcurl, round 1 the reverse, and round 2 the same as
        // round 0, so neither side always goes first.
        for (const bool oursFirst : {round % 2 == 0, round % 2 != 0}) {
            const auto start = Clock::now();
            if (oursFirst) {
                TransferOptions options;
                options.caFile = caFile;
                // The callback receives &callbacks as its owner and increments it once per call.
                TDownloader downloader(
                    &callbacks,
                    [](void* owner, TDownloader&, int64_t, bool&, int64_t) {
                        ++*static_cast<long*>(owner);
                    },
                    options);
                if (!downloader.DownloadToFile(address, folder.File("ours.bin"))) {
                    std::fprintf(stderr, "download failed: %s\n", downloader.LastError().c_str());
                    return 1;
                }
                ours.push_back(Seconds(start));
            } else {
                if (!DirectDownload(address, folder.File("direct.bin"), caFile)) {
                    std::fprintf(stderr, "direct download failed\n");
                    return 1;
                }
                direct.push_back(Seconds(start));
            }
        }
    }
    const double mib = static_cast<double>(kSize) / (1 << 20);
    const double oursTime = Median(ours);
    const double directTime = Median(direct);
    // A ratio above 1 means TDownloader took longer than libcurl.
    std::printf("%-5s %4.0f MiB: TDownloader %6.3f s (%7.1f MiB/s, %ld callbacks per file)  "
                "libcurl direct %6.3f s (%7.1f MiB/s)  ratio ours/direct %.2f\n",
                https ? "https" : "http", mib, oursTime, mib / oursTime, callbacks / kRounds,
                directTime, mib / directTime, oursTime / directTime);
    return 0;
}

} // namespace

int main() {
    ::setenv("no_proxy", "127.0.0.1", 1);
    const int http = Run(false);
    const int https = Run(true);
    // The http failure code wins; the https one is returned only when http succeeded.
    return http != 0 ? http : https;
}
