// The debug log caught in memory for the length of a test, read back line by line with a collapsed
// run of repeats written out again.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/log.hpp"

namespace test {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Every line so far, "x (repeated N more times)" expanded into N + 1 lines "x".
    std::vector<std::string> Lines() const;
    std::size_t Count(std::string_view line) const;
    std::size_t CountStartingWith(std::string_view prefix) const;
    void Clear();

private:
    std::shared_ptr<platform::MemoryLogSink> m_sink = std::make_shared<platform::MemoryLogSink>();
    std::shared_ptr<platform::LogSink> m_previous;
};

}  // namespace test
