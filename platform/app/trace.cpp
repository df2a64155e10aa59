/*
 * Turns every event that reaches the event tap into one JSON line, kept in memory until a file is
 * open and written straight to it from then on. The tap is a plain function without an instance,
 * so it finds the listening writer through one file-wide pointer, set by Listen and cleared by
 * Close or the destructor. Open writes the stored lines before new ones can follow, so the output
 * keeps the order in which the events were raised.
 */
#include "platform/app/trace.hpp"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/time.hpp"

namespace platform {
namespace {
// Null while nobody listens. A second writer that calls Listen takes this over, and the first
// one's StopListening then leaves the tap alone.
TraceWriter* g_trace = nullptr;

// The dump adds the surrounding quotes and escapes what JSON requires; it throws on text that is
// not valid UTF-8.
std::string Quote(const std::string& s) { return nlohmann::json(s).dump(); }
}  // namespace

void TraceWriter::Listen() {
    g_trace = this;
    SetEventTap(&TraceWriter::Tap);
}

void TraceWriter::StopListening() {
    if (g_trace != this) return;
    SetEventTap(nullptr);
    g_trace = nullptr;
}

bool TraceWriter::Open(const std::string& path, std::string& error) {
    m_path = path;
    if (path == "-") {
        m_file = stdout;
        m_owned = false;
    } else {
        m_file = std::fopen(path.c_str(), "w");
        if (!m_file) {
            error = "cannot write the trace file " + path + " (" + std::strerror(errno) + ")";
            return false;
        }
        m_owned = true;
    }
    std::fwrite(m_pending.data(), 1, m_pending.size(), m_file);
    m_pending = {};
    if (g_trace != this) Listen();
    return true;
}

bool TraceWriter::Close(std::string& error) {
    StopListening();
    if (!m_file) return true;
    // Buffered lines meet a full disk only here: flush and ask, or a run would "succeed" with an
    // empty trace.
    bool ok = std::fflush(m_file) == 0 && !std::ferror(m_file);
    // Saved before fclose, which may set errno itself.
    const int why = errno;
    // Standard output is only flushed, never closed, because the rest of the process still uses
    // it.
    if (m_owned && std::fclose(m_file) != 0) ok = false;
    m_file = nullptr;
    if (!ok) error = "cannot write the trace file " + m_path + " (" + std::strerror(why ? why : errno) + ")";
    return ok;
}

TraceWriter::~TraceWriter() {
    StopListening();
    // After Close the pointer is null and nothing is left to do here. This path reports no
    // failure, so a caller who needs to know that the lines arrived must call Close.
    if (m_file) {
        if (m_owned) std::fclose(m_file);
        else std::fflush(m_file);
    }
}

void TraceWriter::Tap(const char* name, const Object* owner, std::span<const TraceArg> args) {
    if (g_trace) g_trace->Write(name, owner, args);
}

void TraceWriter::Write(const char* name, const Object* owner, std::span<const TraceArg> args) {
    const std::string* objectName = owner ? &owner->DisplayName() : nullptr;
    std::string line =
        FormatLine(Time::FrameCount(), Time::GameTime(), Time::RealtimeSinceStartup(), name, objectName, args);
    line += '\n';
    if (m_file) std::fwrite(line.data(), 1, line.size(), m_file);
    else m_pending += line;
}

std::string TraceWriter::FormatFloat(float value) {
    // JSON has no way to write NaN or infinity.
    if (!std::isfinite(value)) return "null";
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, end);
    // A whole number comes out of to_chars without a point, so 5 becomes "5.0" and still reads as
    // a float. "0.7" and "1e+10" are left as they are.
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    return text;
}

std::string TraceWriter::FormatLine(long long frame, float time, float realtime, const char* name,
                                    const std::string* objectName, std::span<const TraceArg> args) {
    // Built by hand to keep the keys in this order and the numbers in FormatFloat's form. The
    // "object" key is left out, not written as null, when the event has no owner.
    std::string line = "{\"frame\": " + std::to_string(frame) + ", \"time\": " + FormatFloat(time) +
                       ", \"realtime\": " + FormatFloat(realtime) + ", \"event\": " + Quote(name);
    if (objectName) line += ", \"object\": " + Quote(*objectName);
    line += ", \"args\": [";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) line += ", ";
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // A double is narrowed to float first, so 0.1 prints as "0.1" whichever type held
                // it. Types not named here are written as JSON strings.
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
