// The debug log: one plain line per call, no level, no prefix, written to the current sink. A line
// that comes again at once is not written again: its count is, as "<line> (repeated N more times)",
// when another line comes, at a flush or when the sink is replaced.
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
/// How the log writes the `more` repeats of `line` that followed it.
std::string RepeatedLine(std::string_view line, long long more);

/// Replaces the sink and returns the previous one (standard error until something else is set).
std::shared_ptr<LogSink> SetLogSink(std::shared_ptr<LogSink> sink);
std::shared_ptr<LogSink> MakeStderrLogSink();
/// A file started afresh; none (and `error` set, saying why) when it cannot be opened. Its folder
/// must exist: a mistyped folder is said, not made.
std::shared_ptr<LogSink> MakeFileLogSink(const std::string& path, std::string& error);
/// The file at `DefaultLogPath`, its folder made when missing; none (and `error`) when impossible.
std::shared_ptr<LogSink> MakeDefaultLogSink(std::string& error);
/// Writes the count of pending repeats and flushes the sink.
void FlushLog();

/// `$XDG_STATE_HOME/ardo-run/ardo-run.log`, else `~/.local/state/ardo-run/ardo-run.log`, else the
/// same under the temporary folder; empty when there is none (TMPDIR naming nothing).
std::string DefaultLogPath();

}  // namespace platform
