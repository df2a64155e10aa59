/*
 * Runs a python HTTPS server as a child process and makes the certificates it needs. Start writes
 * them into a temporary folder, spawns the server and reads the ports it prints, then binds one
 * more port that refuses connections. Two pipes tie the processes together: the child's output
 * brings the ports once, and its input stays open for as long as it should live. Serve changes
 * what is answered by writing or removing files in the served folder. A failing step leaves its
 * reason in `why` and ends the start.
 */
#include "support/https_server.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace test {
namespace {

namespace fs = std::filesystem;

// The system's own python: one on PATH may be a version manager's shim.
constexpr const char* kPython = "/usr/bin/python3";

// The steps below pick the [ca] or [leaf] section by name. Clients match an IP address against
// subjectAltName, so the leaf lists it there as well as in CN.
constexpr const char* kOpensslConfig = R"([req]
distinguished_name = dn
prompt = no
[dn]
CN = 127.0.0.1
[ca]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[leaf]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1
subjectKeyIdentifier = hash
)";

// The pointers lead into the strings of `args`, which must outlive the result and stay unchanged.
// The closing null marks the end for the spawn calls.
std::vector<char*> Argv(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// A signal can interrupt the wait, which is then taken up again. A child killed by a signal has no
// exit status and gives -1, which stays apart from Run's -2.
int WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a program to its end, its output appended to `log`: its exit status, or -2 when it cannot start.
int Run(const std::vector<std::string>& args, const std::string& log) {
    std::vector<char*> argv = Argv(args);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // With /dev/null as input a program that asks a question gets end of file instead of hanging
    // the tests.
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // This follows the opening of 1, so that errors go to the same log as the output. Appending
    // lets all the steps share that log.
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = 0;
    // This variant searches PATH for the program, and returns the error number itself rather than
    // setting errno.
    const int error = ::posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    return error != 0 ? -2 : WaitFor(pid);
}

bool MakeCertificates(const std::string& dir, std::string& why) {
    const std::string config = dir + "/openssl.cnf";
    std::ofstream(config) << kOpensslConfig;
    const std::string log = dir + "/openssl.log";
    // Each certificate gets its own new key, "ca" for example in ca.key. -nodes leaves it
    // unencrypted, so nobody is asked for a passphrase.
    const auto key = [&](const std::string& name) {
        return std::vector<std::string>{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                        "-nodes",  "-keyout", dir + "/" + name + ".key"};
    };
    const auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The order matters: signing the server's certificate reads the CA's certificate and key and
    // the server's request, all written by the steps before it.
    const std::vector<std::vector<std::string>> steps = {
        // The CA the client is told to trust.
        join({"openssl", "req", "-x509", "-config", config, "-extensions", "ca", "-subj", "/CN=Ardo Run test CA",
              "-days", "30", "-out", dir + "/ca.pem"},
             key("ca")),
        // The trusted server's certificate, signed by that CA.
        join({"openssl", "req", "-new", "-config", config, "-out", dir + "/server.csr"}, key("server")),
        {"openssl", "x509", "-req", "-in", dir + "/server.csr", "-CA", dir + "/ca.pem", "-CAkey", dir + "/ca.key",
         "-set_serial", "2", "-days", "30", "-extfile", config, "-extensions", "leaf", "-out", dir + "/server.pem"},
        // A certificate for the same address that nobody signed.
        join({"openssl", "req", "-x509", "-config", config, "-extensions", "leaf", "-days", "30", "-out",
              dir + "/rogue.pem"},
             key("rogue")),
    };
    // The first failure ends the loop, since later steps may need the files of earlier ones.
    for (const auto& step : steps) {
        const int status = Run(step, log);
        if (status == -2) {
            why = "openssl is not installed";
            return false;
        }
        if (status != 0) {
            why = "openssl could not make the test certificates (see " + log + ")";
            return false;
        }
    }
    return true;
}

// The first line the server prints, within a few seconds.
std::string ReadLine(int fd) {
    std::string line;
    // One deadline covers the whole line. Each round waits only for what is left of it, so output
    // that trickles in cannot stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            if (errno == EINTR) continue;
            break;
        }
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // The server closed its output, as when it dies at start. What came so far is returned and
        // the caller's parsing decides.
        if (n <= 0) break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    return line;
}

}  // namespace

HttpsServer* HttpsServer::Shared(std::string& why) {
    static std::string error;
    // The static's initialiser runs once per process, so a failed start is not tried again: later
    // callers get null and the same reason.
    static std::unique_ptr<HttpsServer> server = [] {
        std::unique_ptr<HttpsServer> s(new HttpsServer());
        if (!s->Start(error)) s.reset();
        return s;
    }();
    why = error;
    return server.get();
}

bool HttpsServer::Start(std::string& why) {
    if (::access(kPython, X_OK) != 0) {
        why = std::string(kPython) + " is not installed";
        return false;
    }
    m_dir = std::make_unique<TempDir>("https-server");
    const std::string dir = m_dir->Path().string();
    std::error_code ec;
    fs::create_directories(dir + "/www", ec);
    if (!MakeCertificates(dir, why)) return false;
    m_caFile = dir + "/ca.pem";

    // Both pipe ends close on exec: no other child keeps the server's input open.
    int in[2], out[2];
    // The server reads from `in` and writes to `out`; in each pair, index 0 is the reading end.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        why = "cannot make pipes for the test server";
        return false;
    }
    const std::vector<std::string> args = {kPython,           std::string(ARDO_SOURCE_DIR) + "/tests/fixtures/net/https_server.py",
                                           dir + "/www",    dir + "/server.pem",
                                           dir + "/server.key", dir + "/rogue.pem",
                                           dir + "/rogue.key"};
    std::vector<char*> argv = Argv(args);
    const std::string log = dir + "/server.log";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The copies made at 0 and 1 do not inherit close-on-exec, so the child keeps just these ends
    // of the pipes.
    posix_spawn_file_actions_adddup2(&files, in[0], 0);
    posix_spawn_file_actions_adddup2(&files, out[1], 1);
    posix_spawn_file_actions_addopen(&files, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, kPython, &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    ::close(in[0]);
    ::close(out[1]);
    // Held open until the destructor, because closing it is the signal to stop.
    m_stdin = in[1];
    if (error != 0) {
        ::close(out[0]);
        why = std::string(kPython) + " did not start";
        return false;
    }
    m_pid = pid;
    // The parent's copy of the writing end is closed by now, so a server that dies early ends the
    // read at once instead of using up the deadline.
    std::istringstream ports(ReadLine(out[0]));
    ::close(out[0]);
    // The ports are matched by position: a line "5001 5002 5003" makes 5001 trusted, 5002
    // untrusted and 5003 silent. Fewer than three numbers count as a failed start.
    if (!(ports >> m_trusted >> m_untrusted >> m_silent)) {
        why = "the test server did not start (see " + log + ")";
        return false;
    }

    // A bound socket that never listens: connecting to it is refused, and nothing else takes the port.
    m_refusedSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in `address` is still 0, so the system picks a free one and getsockname reads back
    // which.
    if (m_refusedSocket < 0 || ::bind(m_refusedSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(m_refusedSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        why = "cannot bind a loopback socket";
        return false;
    }
    m_refused = ntohs(address.sin_port);
    // A proxy from the environment must not stand between the tests and the loopback server.
    ::setenv("no_proxy", "127.0.0.1", 1);
    ::setenv("NO_PROXY", "127.0.0.1", 1);
    return true;
}

HttpsServer::~HttpsServer() {
    if (m_stdin >= 0) ::close(m_stdin);  // the server ends when its input closes
    if (m_pid > 0) {
        // The server gets two seconds to end by itself and is then killed. Either way waitpid
        // collects it, so no zombie is left behind.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        int status = 0;
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (m_refusedSocket >= 0) ::close(m_refusedSocket);
}

void HttpsServer::Serve(const std::string& path, const std::optional<std::string>& body) {
    // `path` brings its own leading slash: "/a.txt" becomes "www/a.txt" in the temporary folder.
    const std::string file = "www" + path;
    if (body) {
        m_dir->Write(file, *body);
    } else {
        std::error_code ec;
        // The error code overload keeps a file that is already gone from throwing.
        fs::remove(m_dir->Path() / file, ec);
    }
}

std::string HttpsServer::Url(int port, const std::string& path) {
    return "https://127.0.0.1:" + std::to_string(port) + path;
}

}  // namespace test
