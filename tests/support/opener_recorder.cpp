/*
 * Points the url opener at a shell script that writes its arguments to a file, which NextStart
 * waits for and reads back. The file is the only link between script and test, and holds one start
 * at a time.
 */
#include "support/opener_recorder.hpp"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/app/url_opener.hpp"

namespace test {
namespace fs = std::filesystem;

namespace {
// The counter keeps recorders of one process apart: opener-0, opener-1.
std::string UniqueName() {
    static std::atomic<int> count{0};
    return "opener-" + std::to_string(count++);
}
}  // namespace

OpenerRecorder::OpenerRecorder(int status) : m_dir(UniqueName()) {
    const std::string dir = Folder();
    // One argument per line after their count; the record appears whole (renamed into place).
    m_program = m_dir.Write("opener", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + dir + "/start.tmp\"\nmv \"" +
                                          dir + "/start.tmp\" \"" + dir + "/start\"\nexit " +
                                          std::to_string(status) + "\n");
    // A freshly written file is not executable, and the script has to be run.
    fs::permissions(m_program, fs::perms::owner_all);
    m_previous = platform::UrlOpener::SetProgram(m_program);
}

OpenerRecorder::~OpenerRecorder() { platform::UrlOpener::SetProgram(m_previous); }

std::optional<std::vector<std::string>> OpenerRecorder::NextStart() {
    const std::string record = m_dir / "start";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!fs::exists(record)) {
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::ifstream in(record);
    std::string line;
    std::getline(in, line);
    // The count tells how many lines follow: "2", "a", "b" gives two arguments, and an empty one
    // survives as a blank line.
    const int count = std::stoi(line);
    std::vector<std::string> args;
    for (int i = 0; i < count && std::getline(in, line); ++i) args.push_back(line);
    in.close();
    // Without this the next call would return the same start again.
    fs::remove(record);
    return args;
}

}  // namespace test
