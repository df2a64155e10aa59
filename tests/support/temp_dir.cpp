/*
 * Gives a test an empty folder for as long as the object lives.
 */
#include "support/temp_dir.hpp"

#include <fstream>
#include <unistd.h>

namespace test {

TempDir::TempDir(const std::string& name)
    : m_path(std::filesystem::temp_directory_path() / ("ardo-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
    // With ec a failed removal is reported instead of thrown; an exception leaving a destructor
    // would end the program.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& content) const {
    const auto path = m_path / name;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the semicolon, so the content is written out before the path
    // is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
}

}  // namespace test
