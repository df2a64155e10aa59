// libcurl's functions, loaded at the first download: its TLS and protocol libraries are the largest
// part of what the game could load, and most runs download nothing.
#pragma once

#include <curl/curl.h>

#include <string>

#include "platform/core/shared_library.hpp"

namespace platform::detail {

#define ARDO_CURL_FUNCTIONS(X)                                                                         \
    X(curl_global_init) X(curl_global_cleanup) X(curl_easy_init) X(curl_easy_cleanup) X(curl_easy_setopt) \
    X(curl_easy_getinfo) X(curl_easy_strerror) X(curl_multi_init) X(curl_multi_cleanup)                  \
    X(curl_multi_add_handle) X(curl_multi_remove_handle) X(curl_multi_perform) X(curl_multi_info_read)   \
    X(curl_multi_strerror)

struct CurlLibrary {
    ARDO_CURL_FUNCTIONS(ARDO_LIBRARY_FUNCTION)
    ARDO_LIBRARY_TABLE(ARDO_CURL_FUNCTIONS)
};

inline constexpr const char* kCurlSoname = "libcurl.so.4";

/// The library, loaded and globally initialised at the first call (on the main thread, where downloads
/// start) and kept until the process ends; none, with the reason in `error`, when it cannot be.
const CurlLibrary* Curl(std::string& error);

}  // namespace platform::detail
