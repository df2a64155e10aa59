// Reading a content file safely: only a regular file under a size cap, never a device, a FIFO or a
// folder, and references that stay inside the asset root.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

namespace platform {

/// No content file of any kind (scene, template, sprite, sound, animation, script) is larger.
inline constexpr std::uintmax_t kMaxContentFileBytes = 16u << 20;

/// The text of a content file. None, with `error` saying what is wrong ("is a folder, not a file",
/// "cannot be read (Permission denied)"), for anything but a readable regular file of at most
/// kMaxContentFileBytes. Never blocks on a FIFO and never echoes what the file holds.
std::optional<std::string> ReadContentFile(const std::string& path, std::string& error);

/// A content file read by ReadContentFile and parsed as JSON. None, with `error` saying what is
/// wrong (as ReadContentFile does, or "not valid JSON: ..."), but never naming the file.
std::optional<nlohmann::json> ReadJsonFile(const std::string& path, std::string& error);

/// The text of a content file parsed as JSON, as ReadJsonFile parses it, with the same message.
std::optional<nlohmann::json> ParseContentJson(std::string_view text, std::string& error);

/// The full path of `reference` ("templates/spike.json") under `root`: none, with `error`, when the
/// reference is absolute, climbs out with "..", or leads (through a link) outside the root.
std::optional<std::string> ContentPath(const std::string& root, std::string_view reference, std::string& error);

/// An asset root that checks many references as ContentPath does, cheaply: a reference is checked in
/// its text, and only a link met on its way is followed to see where it leads. Folders found to be
/// plain folders are remembered, and so are references found to be plain files, so a scene's
/// hundreds of references cost about one look-up each, and one named again costs none.
/// Safe to use from several threads at once.
class ContentRoot {
public:
    /// Where a reference leads and what is there (links followed): a regular file, nothing
    /// (`not_found`), a folder, a device, ...
    struct Found {
        std::string path;
        std::filesystem::file_type type;
        bool linked = false;  // a link on the way
    };

    explicit ContentRoot(std::string root) : m_root(std::move(root)) {}
    const std::string& Root() const { return m_root; }
    std::optional<std::string> Path(std::string_view reference, std::string& error);
    /// As Path, with what is there; a filesystem error ("cannot be read (...)") is `error` too.
    std::optional<Found> Find(std::string_view reference, std::string& error);

private:
    std::optional<Found> Look(std::string_view reference, std::string& error);
    bool Plain(const std::string& folder);

    std::string m_root;
    std::mutex m_mutex;                              // guards the two below
    std::unordered_set<std::string> m_plainFolders;  // below the root, neither links nor under one
    std::unordered_map<std::string, std::string> m_plainFiles;  // reference → path: regular, no link on the way
};

}  // namespace platform
