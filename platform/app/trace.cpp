#include "platform/app/trace.hpp"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/time.hpp"

namespace platform {
namespace {
TraceWriter* g_trace = nullptr;

std::string Quote(const std::string& s) { return nlohmann::json(s).dump(); }
}  // namespace

TraceWriter* ActiveTrace() { return g_trace; }

bool TraceWriter::Open(const std::string& path, std::string& error) {
    if (path == "-") {
        m_file = stdout;
        m_owned = false;
    } else {
        m_file = std::fopen(path.c_str(), "w");
        if (!m_file) {
            error = "cannot write the trace file " + path;
            return false;
        }
        m_owned = true;
    }
    g_trace = this;
    SetEventTap(&TraceWriter::Tap);
    return true;
}

TraceWriter::~TraceWriter() {
    if (g_trace == this) {
        SetEventTap(nullptr);
        g_trace = nullptr;
    }
    if (m_file) {
        if (m_owned) std::fclose(m_file);
        else std::fflush(m_file);
    }
}

void TraceWriter::Tap(const char* name, const Object* owner, std::span<const TraceArg> args) {
    if (g_trace) g_trace->Write(name, owner, args);
}

void TraceWriter::Write(const char* name, const Object* owner, std::span<const TraceArg> args) {
    if (!m_file) return;
    const std::string* objectName = owner ? &owner->DisplayName() : nullptr;
    const std::string line =
        FormatLine(Time::FrameCount(), Time::GameTime(), Time::RealtimeSinceStartup(), name, objectName, args);
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fputc('\n', m_file);
}

std::string TraceWriter::FormatFloat(float value) {
    if (!std::isfinite(value)) return "null";
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, end);
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    return text;
}

std::string TraceWriter::FormatLine(long long frame, float time, float realtime, const char* name,
                                    const std::string* objectName, std::span<const TraceArg> args) {
    std::string line = "{\"frame\": " + std::to_string(frame) + ", \"time\": " + FormatFloat(time) +
                       ", \"realtime\": " + FormatFloat(realtime) + ", \"event\": " + Quote(name);
    if (objectName) line += ", \"object\": " + Quote(*objectName);
    line += ", \"args\": [";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) line += ", ";
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, bool>) line += v ? "true" : "false";
                else if constexpr (std::is_same_v<V, long long>) line += std::to_string(v);
                else if constexpr (std::is_same_v<V, float>) line += FormatFloat(v);
                else if constexpr (std::is_same_v<V, double>) line += FormatFloat(static_cast<float>(v));
                else line += Quote(v);
            },
            args[i]);
    }
    line += "]}";
    return line;
}

}  // namespace platform
