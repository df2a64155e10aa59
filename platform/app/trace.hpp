// The headless trace: one JSON line per raise of the game's named events.
#pragma once

#include <cstdio>
#include <span>
#include <string>

#include "platform/core/event.hpp"

namespace platform {

/// Writes lines such as {"frame": 42, "time": 0.7, "realtime": 3.7, "event": "GameManager.OnScoreChanged",
/// "args": [5.0, 0.0, 0.0]} while it listens. Floats are written in their shortest form that reads back
/// to the same float, so two runs with the same seed and frame time give identical files.
///
/// It listens from `Listen` (the scene raises events as it wakes) but keeps the lines in memory until
/// `Open`, so that a run refused for its content creates no file.
class TraceWriter {
public:
    TraceWriter() = default;
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;
    ~TraceWriter();

    void Listen();
    /// Writes what was heard so far and everything after to `path` ("-": standard output), listening
    /// from now on if it was not yet.
    bool Open(const std::string& path, std::string& error);
    /// Flushes and closes; false (and `error`) when a line did not reach the file (a full disk).
    bool Close(std::string& error);

    static std::string FormatFloat(float value);
    static std::string FormatLine(long long frame, float time, float realtime, const char* name,
                                  const std::string* objectName, std::span<const TraceArg> args);

private:
    static void Tap(const char* name, const Object* owner, std::span<const TraceArg> args);
    void Write(const char* name, const Object* owner, std::span<const TraceArg> args);
    void StopListening();

    std::string m_path;
    std::string m_pending;  // the lines heard before `Open`
    std::FILE* m_file = nullptr;
    bool m_owned = false;
};

}  // namespace platform
