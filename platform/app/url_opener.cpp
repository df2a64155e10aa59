/*
 * Checks a link, turns store app links into web links, and starts the opener program with the
 * result as its argument. Open goes through DesktopUrl first, so the program is only ever handed
 * an https: link. Once started, the process is left to a detached thread that waits for its end
 * and logs a failure, so Open returns without knowing whether the page appeared. The program's
 * name is shared state behind a mutex, which lets SetProgram run while another thread opens a
 * link.
 */
#include "platform/app/url_opener.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/log.hpp"

extern char** environ;

namespace platform {
namespace {

// Guards the string in ProgramSetting. It is held just long enough to copy or swap the name, not
// while a process starts.
std::mutex g_programMutex;
std::string& ProgramSetting() {
    static std::string program = "xdg-open";
    return program;
}

// Changes ASCII letters only, whatever the locale, which is enough for comparing schemes.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The store app's pages that the store's web site also has, by the link's first word.
struct StorePage {
    std::string_view link;
    std::string_view web;
};
// Each link word ends in "?", so "dev?" cannot match "developer?id=x" and the order of the rows
// does not matter.
constexpr StorePage kMarketPages[] = {
    {"details?", "https://play.google.com/store/apps/details?"},
    {"dev?", "https://play.google.com/store/apps/dev?"},
    {"developer?", "https://play.google.com/store/apps/developer?"},
    {"search?", "https://play.google.com/store/search?"},
};

// Waits for the opener in the background (it may run as long as it likes) so that it leaves no
// zombie behind and its failure reaches the log.
void WatchOpener(pid_t pid, std::string program, std::string url) {
    // The thread outlives this call, so it owns its strings instead of referring to the caller's.
    std::thread([pid, program = std::move(program), url = std::move(url)] {
        int status = 0;
        pid_t waited;
        // A signal can interrupt the wait before the child has ended; only that case is tried
        // again.
        do {
            waited = ::waitpid(pid, &status, 0);
        } while (waited < 0 && errno == EINTR);
        if (waited < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) return;
        // Without extra options waitpid returns only for a child that has ended, so one that did
        // not exit was ended by a signal.
        const std::string how = WIFEXITED(status) ? "exited with status " + std::to_string(WEXITSTATUS(status))
                                                  : "was stopped by signal " + std::to_string(WTERMSIG(status));
        Log("Could not open " + url + ": " + program + " " + how);
    }).detach();
}

}  // namespace

std::optional<std::string> UrlOpener::DesktopUrl(std::string_view url, std::string& why) {
    if (url.empty()) {
        why = "the link is empty";
        return std::nullopt;
    }
    for (char c : url) {
        // Where char is signed, bytes of 0x80 and above are negative and would count as control
        // characters without the cast. With it, UTF-8 text in a link passes.
        if (static_cast<unsigned char>(c) <= ' ' || c == '\x7f') {
            why = "a link may not hold spaces or control characters";
            return std::nullopt;
        }
    }
    const std::size_t colon = url.find(':');
    // Without a colon the scheme is empty, so a bare "example.com" is refused below. Lower makes
    // "HTTPS:" as good as "https:".
    const std::string scheme = Lower(url.substr(0, colon == std::string_view::npos ? 0 : colon));
    const std::string_view rest = colon == std::string_view::npos ? std::string_view{} : url.substr(colon + 1);
    // Every accepted link names a host (or a store page) after "//".
    const bool named = StartsWith(rest, "//") && rest.size() > 2 && rest[2] != '/';
    if (scheme == "https" && named) return std::string(url);
    if (scheme == "itms-apps" && named) return "https:" + std::string(rest);
    if (scheme == "market" && named) {
        const std::string_view page = rest.substr(2);
        for (const StorePage& p : kMarketPages)
            if (StartsWith(page, p.link) && page.size() > p.link.size())
                return std::string(p.web) + std::string(page.substr(p.link.size()));
        why = "the store's web site has no page for this market: link";
        return std::nullopt;
    }
    // A known scheme gets this far only when no host was named, because its other cases have
    // returned above.
    why = scheme == "https" || scheme == "itms-apps" || scheme == "market"
              ? "the link names no host"
              : "only https:, market: and itms-apps: links are opened";
    return std::nullopt;
}

bool UrlOpener::Open(std::string_view url) {
    std::string why;
    std::optional<std::string> target = DesktopUrl(url, why);
    if (!target) {
        Log("Not opening " + std::string(url) + ": " + why);
        return false;
    }
    std::string program;
    {
        std::lock_guard lock(g_programMutex);
        program = ProgramSetting();
    }
    // The link is the opener's one argument and no shell reads it, so nothing in it is run.
    std::vector<char*> argv{program.data(), target->data(), nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The opener never reads the game's terminal.
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // Searches PATH and returns the error number directly instead of through errno. Zero means the
    // process was created, not that it opened the link.
    const int error = ::posix_spawnp(&pid, program.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (error != 0) {
        Log("Could not open " + *target + ": " + program + " did not start (" + std::strerror(error) + ")");
        return false;
    }
    // The strings may be moved only now: argv pointed into both of them until the spawn had
    // returned.
    WatchOpener(pid, std::move(program), std::move(*target));
    return true;
}

std::string UrlOpener::SetProgram(std::string program) {
    std::lock_guard lock(g_programMutex);
    return std::exchange(ProgramSetting(), std::move(program));
}

}  // namespace platform
