// Stands in for the desktop's link opener in tests: a small script that records the arguments it
// was started with, set as the opener's program for as long as the recorder lives.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace test {

class OpenerRecorder {
public:
    /// The script exits with `status` once it has recorded its arguments.
    explicit OpenerRecorder(int status = 0);
    ~OpenerRecorder();
    OpenerRecorder(const OpenerRecorder&) = delete;
    OpenerRecorder& operator=(const OpenerRecorder&) = delete;

    const std::string& Program() const { return m_program; }
    std::string Folder() const { return m_dir.Path().string(); }
    /// The arguments of the next start (program name left out), waited for a few seconds; none if
    /// the script was not started. The record is used up.
    std::optional<std::vector<std::string>> NextStart();

private:
    TempDir m_dir;
    std::string m_program;
    std::string m_previous;
};

}  // namespace test
