#include "support/opener_recorder.hpp"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/app/url_opener.hpp"

namespace test {
namespace fs = std::filesystem;

OpenerRecorder::OpenerRecorder(int status) {
    static std::atomic<int> count{0};
    m_dir = (fs::temp_directory_path() /
             ("ardo-opener-" + std::to_string(::getpid()) + "-" + std::to_string(count++)))
                .string();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    m_program = m_dir + "/opener";
    // One argument per line after their count; the record appears whole (renamed into place).
    std::ofstream(m_program) << "#!/bin/sh\n"
                             << "printf '%s\\n' \"$#\" \"$@\" > \"" << m_dir << "/start.tmp\"\n"
                             << "mv \"" << m_dir << "/start.tmp\" \"" << m_dir << "/start\"\n"
                             << "exit " << status << "\n";
    fs::permissions(m_program, fs::perms::owner_all);
    m_previous = platform::UrlOpener::SetProgram(m_program);
}

OpenerRecorder::~OpenerRecorder() {
    platform::UrlOpener::SetProgram(m_previous);
    std::error_code ec;
    fs::remove_all(m_dir, ec);
}

std::optional<std::vector<std::string>> OpenerRecorder::NextStart() {
    const std::string record = m_dir + "/start";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!fs::exists(record)) {
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::ifstream in(record);
    std::string line;
    std::getline(in, line);
    const int count = std::stoi(line);
    std::vector<std::string> args;
    for (int i = 0; i < count && std::getline(in, line); ++i) args.push_back(line);
    in.close();
    fs::remove(record);
    return args;
}

}  // namespace test
