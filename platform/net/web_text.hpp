// An HTTPS text download through libcurl, moved on a little at every poll so that no frame waits.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/core/routine.hpp"

namespace platform {

/// The bounds a download keeps to, whatever the server does. A value of 0 or less takes the default.
struct WebTextLimits {
    /// Seconds to reach the server and finish the TLS handshake.
    double connectTimeout = 10;
    /// Seconds for the whole transfer, the connection included.
    double timeout = 30;
    /// A longer body abandons the transfer.
    std::size_t maxBytes = 64 * 1024;
    /// A file of trusted certificates (PEM); empty trusts the system's.
    std::string caFile;
};

/// One download of a text over HTTPS, certificates checked. It starts at once and runs in the
/// platform's background (libcurl's multi interface, no thread): each `Poll` does what the network
/// allows without waiting. Destroying it cancels the transfer. A failure is written to the debug
/// log once, when the download finishes.
class WebText {
public:
    explicit WebText(std::string url, const WebTextLimits& limits = {});
    ~WebText();
    WebText(const WebText&) = delete;
    WebText& operator=(const WebText&) = delete;

    /// Moves the transfer on as far as it goes without waiting; true once it has finished.
    bool Poll();
    bool IsDone() const;
    /// Finished with a 2xx answer whose body kept within the limit.
    bool Succeeded() const;
    /// The body exactly as received (no trimming); empty unless the download succeeded.
    const std::string& Text() const;
    /// Why the download failed (for the log); empty otherwise.
    const std::string& Error() const;
    const std::string& Url() const;

private:
    struct Transfer;
    std::unique_ptr<Transfer> m_transfer;
};

/// A routine's wait for a download to finish: `co_await WaitForDownload(text);`. The download is
/// polled once per frame meanwhile; it must outlive the wait (a local of the routine does).
detail::WaitAwaiter WaitForDownload(WebText& download);

}  // namespace platform
