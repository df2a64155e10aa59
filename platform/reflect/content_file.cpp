#include "platform/reflect/content_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/reflect/json_reader.hpp"

namespace platform {
namespace fs = std::filesystem;
namespace {

std::string Because(const std::error_code& ec) { return "cannot be read (" + ec.message() + ")"; }

// Closes the file however the read ends.
struct OpenFile {
    int fd;
    ~OpenFile() { ::close(fd); }
};

}  // namespace

std::optional<std::string> ReadContentFile(const std::string& path, std::string& error) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) {
        error = "there is no such file";
        return std::nullopt;
    }
    if (ec) {
        error = Because(ec);
        return std::nullopt;
    }
    if (status.type() == fs::file_type::directory) {
        error = "is a folder, not a file";
        return std::nullopt;
    }
    if (status.type() != fs::file_type::regular) {
        error = "is not a regular file (a device, a FIFO or a socket)";
        return std::nullopt;
    }
    // O_NONBLOCK: should the file have been swapped for a FIFO since, opening it does not hang.
    const int raw = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (raw < 0) {
        error = Because(std::error_code(errno, std::generic_category()));
        return std::nullopt;
    }
    const OpenFile file{raw};
    struct stat info {};
    if (::fstat(raw, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "is not a regular file (a device, a FIFO or a socket)";
        return std::nullopt;
    }
    const auto cap = [] { return "larger than " + std::to_string(kMaxContentFileBytes >> 20) + " MiB: not a content file"; };
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxContentFileBytes) {
        error = cap();
        return std::nullopt;
    }
    // Read in place, into room for the whole file and a byte more: a file that has not grown since
    // its size was taken is then read without the text being moved or copied.
    std::string text(static_cast<std::size_t>(info.st_size) + 1, '\0');
    std::size_t size = 0;
    for (;;) {
        if (size == text.size()) text.resize(std::min<std::size_t>(2 * text.size(), kMaxContentFileBytes + 1));
        const ssize_t n = ::read(raw, text.data() + size, text.size() - size);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = Because(std::error_code(errno, std::generic_category()));
            return std::nullopt;
        }
        size += static_cast<std::size_t>(n);
        if (size > kMaxContentFileBytes) {  // it grew while being read
            error = cap();
            return std::nullopt;
        }
    }
    text.resize(size);
    return text;
}

std::optional<nlohmann::json> ReadJsonFile(const std::string& path, std::string& error) {
    const auto text = ReadContentFile(path, error);
    if (!text) return std::nullopt;
    return ParseContentJson(*text, error);
}

std::optional<nlohmann::json> ParseContentJson(std::string_view text, std::string& error) {
    auto json = ParseJson(text, error);
    if (!json) error = "not valid JSON: " + error;
    return json;
}

namespace {

// Empty, absolute and climbing references are refused from their text alone.
bool BelowInText(const fs::path& relative, std::string_view reference, std::string& error) {
    if (reference.empty()) {
        error = "an empty reference";
        return false;
    }
    if (relative.is_absolute() || relative.has_root_name()) {
        error = "refers outside the asset root: a reference is a path below it, not an absolute path";
        return false;
    }
    for (const auto& part : relative) {
        if (part == "..") {
            error = "refers outside the asset root: a reference may not climb out with \"..\"";
            return false;
        }
    }
    return true;
}

// Where `full` really leads must stay below where the root really is.
bool BelowThroughLinks(const std::string& root, const fs::path& full, std::string& error) {
    std::error_code ec;
    fs::path realRoot = fs::weakly_canonical(root, ec);
    if (!realRoot.has_filename()) realRoot = realRoot.parent_path();
    const fs::path realFull = ec ? fs::path() : fs::weakly_canonical(full, ec);
    if (ec) {
        error = Because(ec);
        return false;
    }
    const auto rootEnd = std::mismatch(realRoot.begin(), realRoot.end(), realFull.begin(), realFull.end()).first;
    if (rootEnd != realRoot.end()) {
        error = "refers outside the asset root (through a link)";
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> ContentPath(const std::string& root, std::string_view reference, std::string& error) {
    return ContentRoot(root).Path(reference, error);
}

std::optional<std::string> ContentRoot::Path(std::string_view reference, std::string& error) {
    auto found = Find(reference, error);
    if (!found) return std::nullopt;
    return std::move(found->path);
}

std::optional<ContentRoot::Found> ContentRoot::Find(std::string_view reference, std::string& error) {
    {
        const std::lock_guard lock(m_mutex);
        if (const auto known = m_plainFiles.find(std::string(reference)); known != m_plainFiles.end())
            return Found{known->second, fs::file_type::regular};
    }
    auto found = Look(reference, error);
    // Not through a link: a link may be pointed elsewhere.
    if (found && found->type == fs::file_type::regular && !found->linked) {
        const std::lock_guard lock(m_mutex);
        m_plainFiles.emplace(std::string(reference), found->path);
    }
    return found;
}

namespace {
fs::file_type TypeOf(mode_t mode) {
    if (S_ISREG(mode)) return fs::file_type::regular;
    if (S_ISDIR(mode)) return fs::file_type::directory;
    if (S_ISFIFO(mode)) return fs::file_type::fifo;
    if (S_ISCHR(mode)) return fs::file_type::character;
    if (S_ISBLK(mode)) return fs::file_type::block;
    if (S_ISSOCK(mode)) return fs::file_type::socket;
    return fs::file_type::unknown;
}
}  // namespace

std::optional<ContentRoot::Found> ContentRoot::Look(std::string_view reference, std::string& error) {
    const fs::path relative{std::string(reference)};
    if (!BelowInText(relative, reference, error)) return std::nullopt;
    const fs::path full = fs::path(m_root) / relative;
    // Without a link on the way, a path that does not climb stays below the root. Each step is looked
    // at itself (not followed); the first link sends the whole path to be resolved.
    fs::path at = m_root;
    std::vector<std::string> newFolders;
    fs::file_type type = fs::file_type::directory;  // the root, for an empty path
    for (const auto& part : relative) {
        at /= part;
        if (Plain(at.native())) continue;
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0) {
            if (errno != ENOENT && errno != ENOTDIR) {
                error = Because(std::error_code(errno, std::generic_category()));
                return std::nullopt;
            }
            type = fs::file_type::not_found;  // nothing there, so nothing leads out
            break;
        }
        if (S_ISLNK(info.st_mode)) {
            if (!BelowThroughLinks(m_root, full, error)) return std::nullopt;
            std::error_code ec;
            const fs::file_status status = fs::status(full, ec);
            if (ec && status.type() != fs::file_type::not_found) {
                error = Because(ec);
                return std::nullopt;
            }
            return Found{full.string(), status.type(), true};
        }
        type = TypeOf(info.st_mode);
        if (S_ISDIR(info.st_mode)) newFolders.push_back(at.native());
    }
    const std::lock_guard lock(m_mutex);
    for (std::string& folder : newFolders) m_plainFolders.insert(std::move(folder));
    return Found{full.string(), type};
}

bool ContentRoot::Plain(const std::string& folder) {
    const std::lock_guard lock(m_mutex);
    return m_plainFolders.contains(folder);
}

}  // namespace platform
