#include "platform/net/web_text.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/log.hpp"
#include "platform/net/detail/curl_library.hpp"

namespace platform {
namespace {

long Milliseconds(double seconds, double fallback) {
    if (!std::isfinite(seconds) || seconds <= 0) seconds = fallback;
    constexpr double kDay = 24 * 3600;  // keeps the value inside a long everywhere
    return static_cast<long>(std::ceil(std::min(seconds, kDay) * 1000));
}

}  // namespace

struct WebText::Transfer {
    std::string url;
    std::size_t maxBytes = 0;
    std::string body;
    std::string error;
    char curlError[CURL_ERROR_SIZE] = {};
    const detail::CurlLibrary* curl = nullptr;  // none until the library is loaded
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    bool done = false;
    bool succeeded = false;
    bool overLimit = false;

    ~Transfer() { Release(); }

    void Release() {
        if (multi && easy) curl->curl_multi_remove_handle(multi, easy);
        if (easy) curl->curl_easy_cleanup(easy);
        if (multi) curl->curl_multi_cleanup(multi);
        easy = nullptr;
        multi = nullptr;
    }

    void Fail(std::string why) {
        done = true;
        succeeded = false;
        body.clear();
        error = std::move(why);
        Log("Download of " + url + " failed: " + error);
        Release();
    }

    void Finish(CURLcode code) {
        if (code == CURLE_OK) {
            long status = 0;
            curl->curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            // libcurl reports an answer as a success whatever its status: a 404 page is no text.
            if (status < 200 || status > 299) return Fail("the server answered " + std::to_string(status));
            done = true;
            succeeded = true;
            Release();
            return;
        }
        if (overLimit || code == CURLE_FILESIZE_EXCEEDED)
            return Fail("the body is longer than " + std::to_string(maxBytes) + " bytes");
        Fail(curlError[0] ? std::string(curlError) : std::string(curl->curl_easy_strerror(code)));
    }

    static std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        const std::size_t n = size * count;
        if (n > self->maxBytes - self->body.size()) {
            // A server that sends no length (or lies about it) is stopped here; returning less
            // than was given abandons the transfer.
            self->overLimit = true;
            return 0;
        }
        self->body.append(data, n);
        return n;
    }

    void Start(std::string address, const WebTextLimits& limits) {
        url = std::move(address);
        maxBytes = limits.maxBytes > 0 ? limits.maxBytes : WebTextLimits{}.maxBytes;
        std::string why;
        curl = detail::Curl(why);
        if (!curl) return Fail(why);
        easy = curl->curl_easy_init();
        multi = curl->curl_multi_init();
        if (!easy || !multi) return Fail("libcurl could not make a transfer");
        if (!Setup(limits)) return Fail("libcurl refused the transfer's settings");
        if (curl->curl_multi_add_handle(multi, easy) != CURLM_OK) return Fail("libcurl could not start the transfer");
    }

    bool Setup(const WebTextLimits& limits) {
        const WebTextLimits defaults;
        auto set = [this](CURLoption option, auto value) { return curl->curl_easy_setopt(easy, option, value) == CURLE_OK; };
        bool ok = set(CURLOPT_ERRORBUFFER, curlError) && set(CURLOPT_URL, url.c_str()) &&
                  // Only HTTPS, redirects included; peer and host verification are libcurl's
                  // defaults, stated so that nobody turns them off by accident.
                  set(CURLOPT_PROTOCOLS_STR, "https") && set(CURLOPT_REDIR_PROTOCOLS_STR, "https") &&
                  set(CURLOPT_FOLLOWLOCATION, 1L) && set(CURLOPT_MAXREDIRS, 5L) &&
                  set(CURLOPT_SSL_VERIFYPEER, 1L) && set(CURLOPT_SSL_VERIFYHOST, 2L) &&
                  // libcurl's own connect limit is 300 s and it has no total limit.
                  set(CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(limits.connectTimeout, defaults.connectTimeout)) &&
                  set(CURLOPT_TIMEOUT_MS, Milliseconds(limits.timeout, defaults.timeout)) &&
                  // A length announced up front is refused before the body comes.
                  set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes)) &&
                  set(CURLOPT_WRITEFUNCTION, &Transfer::Write) && set(CURLOPT_WRITEDATA, this) &&
                  set(CURLOPT_NOSIGNAL, 1L) && set(CURLOPT_USERAGENT, "ardo-run/" ARDO_VERSION) &&
                  // Cancelling during the name lookup would otherwise wait for the resolver thread
                  // (for as long as a dead DNS server takes); this leaves it to finish on its own.
                  set(CURLOPT_QUICK_EXIT, 1L);
        if (ok && !limits.caFile.empty()) ok = set(CURLOPT_CAINFO, limits.caFile.c_str());
        return ok;
    }
};

WebText::WebText(std::string url, const WebTextLimits& limits) : m_transfer(std::make_unique<Transfer>()) {
    m_transfer->Start(std::move(url), limits);
}

WebText::~WebText() = default;

bool WebText::Poll() {
    Transfer& t = *m_transfer;
    if (t.done) return true;
    int running = 0;
    if (CURLMcode code = t.curl->curl_multi_perform(t.multi, &running); code != CURLM_OK) {
        t.Fail(t.curl->curl_multi_strerror(code));
        return true;
    }
    int queued = 0;
    while (CURLMsg* message = t.curl->curl_multi_info_read(t.multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        t.Finish(message->data.result);  // releases the handles: the message is gone with them
        break;
    }
    return t.done;
}

bool WebText::IsDone() const { return m_transfer->done; }
bool WebText::Succeeded() const { return m_transfer->succeeded; }
const std::string& WebText::Text() const { return m_transfer->body; }
const std::string& WebText::Error() const { return m_transfer->error; }
const std::string& WebText::Url() const { return m_transfer->url; }

detail::WaitAwaiter WaitForDownload(WebText& download) {
    return WaitUntil([&download] { return download.Poll(); });
}

}  // namespace platform
