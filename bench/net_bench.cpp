// What a download in progress costs a frame: one poll of `WebText` against the bare libcurl multi
// interface polling the same kind of transfer, both waiting on a server that never answers.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/net/web_text.hpp"

namespace {

// A loopback port that accepts connections (the kernel completes them) and never answers.
class SilentServer {
public:
    SilentServer() {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_socket, 16);
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_url = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/quendix/Brimlet.txt";
    }
    ~SilentServer() { ::close(m_socket); }
    const std::string& Url() const { return m_url; }

private:
    int m_socket = -1;
    std::string m_url;
};

void BM_WebTextPollWhileWaiting(benchmark::State& state) {
    SilentServer server;
    platform::WebTextLimits limits;
    limits.connectTimeout = 3600;
    limits.timeout = 3600;
    platform::WebText download(server.Url(), limits);
    for (int i = 0; i < 100; ++i) download.Poll();  // connected, the handshake sent
    for (auto _ : state) benchmark::DoNotOptimize(download.Poll());
    if (download.IsDone()) state.SkipWithError(download.Error().c_str());
}
BENCHMARK(BM_WebTextPollWhileWaiting);

// The floor: the plain multi interface, one easy handle, the same URL, time-outs and no signals.
void BM_CurlMultiPerformWhileWaiting(benchmark::State& state) {
    SilentServer server;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    curl_easy_setopt(easy, CURLOPT_URL, server.Url().c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 3600000L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 3600000L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);  // its fastest way: no signal handler swapped per call
    curl_multi_add_handle(multi, easy);
    int running = 0;
    for (int i = 0; i < 100; ++i) curl_multi_perform(multi, &running);
    for (auto _ : state) {
        curl_multi_perform(multi, &running);
        benchmark::DoNotOptimize(running);
    }
    if (running == 0) state.SkipWithError("the transfer ended");
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
}
BENCHMARK(BM_CurlMultiPerformWhileWaiting);

}  // namespace

BENCHMARK_MAIN();
