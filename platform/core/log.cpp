#include "platform/core/log.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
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

/// The line last written and how often it came again since: a line logged every frame costs one
/// line and a count, not a line a frame. Guarded by g_sinkMutex.
struct Repeats {
    std::string line;
    long long more = 0;
    bool any = false;
};
Repeats g_repeats;

/// Writes the count of the repeats not yet written, if any.
void WriteRepeats(LogSink* sink) {
    if (g_repeats.more == 0) return;
    if (sink) sink->Write(RepeatedLine(g_repeats.line, g_repeats.more));
    g_repeats.more = 0;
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

std::string RepeatedLine(std::string_view line, long long more) {
    return std::string(line) + " (repeated " + std::to_string(more) + " more time" + (more == 1 ? "" : "s") + ")";
}

void Log(std::string_view line) {
    std::lock_guard lock(g_sinkMutex);
    if (g_repeats.any && line == g_repeats.line) {
        ++g_repeats.more;
        return;
    }
    auto& sink = CurrentSink();
    WriteRepeats(sink.get());
    g_repeats.line.assign(line);
    g_repeats.any = true;
    if (sink) sink->Write(line);
}

std::shared_ptr<LogSink> SetLogSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(g_sinkMutex);
    auto previous = std::move(CurrentSink());
    WriteRepeats(previous.get());
    g_repeats = {};  // a new sink starts with no line to repeat
    if (previous) previous->Flush();
    CurrentSink() = std::move(sink);
    return previous;
}

std::shared_ptr<LogSink> MakeStderrLogSink() { return std::make_shared<StreamSink>(stderr, false); }

std::shared_ptr<LogSink> MakeFileLogSink(const std::string& path, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "cannot open the log file " + path + ": it is a folder";
        return nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        const int why = errno;
        const auto folder = std::filesystem::path(path).parent_path();
        const bool folderMissing = !folder.empty() && !std::filesystem::exists(folder, ec) && !ec;
        error = "cannot open the log file " + path +
                (folderMissing ? ": the folder " + folder.string() + " does not exist" : " (" + std::string(std::strerror(why)) + ")");
        return nullptr;
    }
    return std::make_shared<StreamSink>(file, true);
}

std::shared_ptr<LogSink> MakeDefaultLogSink(std::string& error) {
    const std::string path = DefaultLogPath();
    if (path.empty()) {
        error = "no folder for the log file (XDG_STATE_HOME and HOME are unset and there is no temporary folder)";
        return nullptr;
    }
    // The state folder is the game's own: make it on first launch.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return MakeFileLogSink(path, error);
}

void FlushLog() {
    std::lock_guard lock(g_sinkMutex);
    auto& sink = CurrentSink();
    WriteRepeats(sink.get());
    if (sink) sink->Flush();
}

std::string DefaultLogPath() {
    std::filesystem::path base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) {
        base = state;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".local" / "state";
    } else {
        // Throws without the error code when TMPDIR names nothing.
        std::error_code ec;
        base = std::filesystem::temp_directory_path(ec);
        if (ec) return {};
    }
    return (base / "ardo-run" / "ardo-run.log").string();
}

}  // namespace platform
