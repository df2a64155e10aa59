// A local HTTPS server for the download tests: the system's python3 serving a folder on 127.0.0.1
// with certificates made by openssl for this test process.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "support/temp_dir.hpp"

namespace test {

class HttpsServer {
public:
    /// The process's one server, started on first use; none, with `why`, when this machine cannot
    /// run it (no /usr/bin/python3 or openssl): the tests then skip with that message.
    static HttpsServer* Shared(std::string& why);

    /// Serves `body` at `path` ("/quendix/Brimlet.txt"); with none the path answers 404.
    void Serve(const std::string& path, const std::optional<std::string>& body);

    /// A certificate the tests' CA signed, for 127.0.0.1.
    int TrustedPort() const { return m_trusted; }
    /// A self-signed certificate that the CA file does not hold.
    int UntrustedPort() const { return m_untrusted; }
    /// Accepts connections and never answers.
    int SilentPort() const { return m_silent; }
    /// Nothing listens here: connections are refused.
    int RefusedPort() const { return m_refused; }
    /// The tests' CA certificate (PEM), the only one the client should trust.
    const std::string& CaFile() const { return m_caFile; }

    static std::string Url(int port, const std::string& path);

    ~HttpsServer();

private:
    HttpsServer() = default;
    bool Start(std::string& why);

    std::unique_ptr<TempDir> m_dir;
    std::string m_caFile;
    int m_pid = 0;
    int m_stdin = -1;
    int m_refusedSocket = -1;
    int m_trusted = 0, m_untrusted = 0, m_silent = 0, m_refused = 0;
};

}  // namespace test
