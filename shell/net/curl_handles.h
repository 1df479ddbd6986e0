// Owners of libcurl handles, and the library's one-time set-up.
#pragma once

#include <memory>

#include <curl/curl.h>

namespace morvane::shell::net {

struct CurlEasyFree {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlUrlFree {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

using CurlEasy = std::unique_ptr<CURL, CurlEasyFree>;
using CurlUrl = std::unique_ptr<CURLU, CurlUrlFree>;

// A new transfer handle with the library set up first (once per process);
// nullptr when either fails.
CurlEasy NewCurlEasy();

} // namespace morvane::shell::net
