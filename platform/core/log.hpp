// The debug log: one plain line per call, no level, no prefix, written to the current sink.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(std::string_view line) = 0;
    virtual void Flush() {}
};

/// Keeps every line in memory; tests read them back.
class MemoryLogSink final : public LogSink {
public:
    void Write(std::string_view line) override;
    std::vector<std::string> Lines() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

void Log(std::string_view line);

/// Replaces the sink and returns the previous one (standard error until something else is set).
std::shared_ptr<LogSink> SetLogSink(std::shared_ptr<LogSink> sink);
std::shared_ptr<LogSink> MakeStderrLogSink();
/// A file started afresh; none (and `error` set) when it cannot be opened.
std::shared_ptr<LogSink> MakeFileLogSink(const std::string& path, std::string& error);
void FlushLog();

/// `$XDG_STATE_HOME/ardo-run/ardo-run.log`, else `~/.local/state/ardo-run/ardo-run.log`.
std::string DefaultLogPath();

}  // namespace platform
