// The headless trace: one JSON line per raise of the game's named events.
#pragma once

#include <cstdio>
#include <span>
#include <string>

#include "platform/core/event.hpp"

namespace platform {

/// Writes lines such as {"frame": 42, "time": 0.7, "realtime": 3.7, "event": "GameManager.OnScoreChanged",
/// "args": [5.0, 0.0, 0.0]} while it is open. Floats are written in their shortest form that reads back
/// to the same float, so two runs with the same seed and frame time give identical files.
class TraceWriter {
public:
    /// "-" writes to standard output.
    bool Open(const std::string& path, std::string& error);
    ~TraceWriter();
    /// Writes one line directly (for the engine's own flags that are not events).
    void Write(const char* name, const Object* owner, std::span<const TraceArg> args);

    static std::string FormatFloat(float value);
    static std::string FormatLine(long long frame, float time, float realtime, const char* name,
                                  const std::string* objectName, std::span<const TraceArg> args);

private:
    static void Tap(const char* name, const Object* owner, std::span<const TraceArg> args);
    std::FILE* m_file = nullptr;
    bool m_owned = false;
};

/// The open trace, or none: for game code that reports a flag change as a trace line.
TraceWriter* ActiveTrace();

}  // namespace platform
