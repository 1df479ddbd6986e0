/*
 * std::call_once runs curl_global_init once per process and keeps its result, so after a failed
 * set-up every later NewCurlEasy returns nullptr.
 */
#include "shell/net/curl_handles.h"

#include <mutex>

namespace morvane::shell::net {

namespace {

bool SetUpLibrary() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

} // namespace

CurlEasy NewCurlEasy() {
    if (!SetUpLibrary())
        return nullptr;
    return CurlEasy(curl_easy_init());
}

} // namespace morvane::shell::net
