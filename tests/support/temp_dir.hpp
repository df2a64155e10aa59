// A folder for one test's files, its name unique to this process, removed with everything in it.
#pragma once

#include <filesystem>
#include <string>

namespace test {

class TempDir {
public:
    /// `<temp>/ardo-<name>-<pid>`, made afresh.
    explicit TempDir(const std::string& name);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    /// The path of `name` inside the folder, as a string.
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }
    /// Writes `content` to `name` inside the folder and returns its path.
    std::string Write(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path m_path;
};

}  // namespace test
