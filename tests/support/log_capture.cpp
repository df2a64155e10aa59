/*
 * Swaps its own sink in for the log's and puts the previous one back at the end, so nested
 * captures must end in reverse order.
 */
#include "support/log_capture.hpp"

namespace test {

LogCapture::LogCapture() : m_previous(platform::SetLogSink(m_sink)) {}

LogCapture::~LogCapture() { platform::SetLogSink(m_previous); }

std::vector<std::string> LogCapture::Lines() const {
    platform::FlushLog();
    std::vector<std::string> lines;
    for (const std::string& line : m_sink->Lines()) {
        if (!lines.empty()) {
            const std::string repeated = lines.back() + " (repeated ";
            if (line.rfind(repeated, 0) == 0) {
                // "x" followed by "x (repeated 3 more times)" adds three copies, four in all.
                // stoul stops at the space after the number.
                lines.insert(lines.end(), std::stoul(line.substr(repeated.size())), lines.back());
                continue;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

std::size_t LogCapture::Count(std::string_view line) const {
    std::size_t n = 0;
    for (const std::string& l : Lines()) n += l == line;
    return n;
}

std::size_t LogCapture::CountStartingWith(std::string_view prefix) const {
    std::size_t n = 0;
    for (const std::string& l : Lines()) n += l.starts_with(prefix);
    return n;
}

void LogCapture::Clear() {
    // Lines still held back would otherwise turn up after the clearing.
    platform::FlushLog();
    m_sink->Clear();
}

}  // namespace test
