#include "platform/core/log.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace platform {
namespace {

class StreamSink final : public LogSink {
public:
    StreamSink(std::FILE* file, bool owned) : m_file(file), m_owned(owned) {
        // Some lines are written every frame: a large buffer keeps that cheap.
        if (owned) std::setvbuf(m_file, nullptr, _IOFBF, 1 << 16);
    }
    ~StreamSink() override {
        if (m_owned) std::fclose(m_file);
        else std::fflush(m_file);
    }
    void Write(std::string_view line) override {
        std::fwrite(line.data(), 1, line.size(), m_file);
        std::fputc('\n', m_file);
    }
    void Flush() override { std::fflush(m_file); }

private:
    std::FILE* m_file;
    bool m_owned;
};

std::mutex g_sinkMutex;
std::shared_ptr<LogSink>& CurrentSink() {
    static std::shared_ptr<LogSink> sink = MakeStderrLogSink();
    return sink;
}

}  // namespace

void MemoryLogSink::Write(std::string_view line) {
    std::lock_guard lock(m_mutex);
    m_lines.emplace_back(line);
}

std::vector<std::string> MemoryLogSink::Lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

void MemoryLogSink::Clear() {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

void Log(std::string_view line) {
    std::lock_guard lock(g_sinkMutex);
    if (auto& sink = CurrentSink()) sink->Write(line);
}

std::shared_ptr<LogSink> SetLogSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(g_sinkMutex);
    auto previous = std::move(CurrentSink());
    if (previous) previous->Flush();
    CurrentSink() = std::move(sink);
    return previous;
}

std::shared_ptr<LogSink> MakeStderrLogSink() { return std::make_shared<StreamSink>(stderr, false); }

std::shared_ptr<LogSink> MakeFileLogSink(const std::string& path, std::string& error) {
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        error = "cannot open the log file " + path;
        return nullptr;
    }
    return std::make_shared<StreamSink>(file, true);
}

void FlushLog() {
    std::lock_guard lock(g_sinkMutex);
    if (auto& sink = CurrentSink()) sink->Flush();
}

std::string DefaultLogPath() {
    std::filesystem::path base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) {
        base = state;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".local" / "state";
    } else {
        base = std::filesystem::temp_directory_path();
    }
    return (base / "ardo-run" / "ardo-run.log").string();
}

}  // namespace platform
