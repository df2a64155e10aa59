#include "platform/net/detail/curl_library.hpp"

namespace platform::detail {
namespace {

// The global set-up runs once, before the first transfer, and is undone when the process ends.
struct StartedCurl {
    StartedCurl() {
        curl = library.Get(error);
        if (!curl) return;
        if (const CURLcode code = curl->curl_global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
            error = std::string("libcurl did not start: ") + curl->curl_easy_strerror(code);
            curl = nullptr;
        }
    }
    ~StartedCurl() {
        if (curl) curl->curl_global_cleanup();
    }
    StartedCurl(const StartedCurl&) = delete;
    StartedCurl& operator=(const StartedCurl&) = delete;

    LazyLibrary<CurlLibrary> library{kCurlSoname};
    std::string error;
    const CurlLibrary* curl = nullptr;
};

}  // namespace

const CurlLibrary* Curl(std::string& error) {
    static const StartedCurl started;
    if (!started.curl) error = started.error;
    return started.curl;
}

}  // namespace platform::detail
