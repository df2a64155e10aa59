// `ardo-run --stats FILE`: once per simulated second, one JSON line with the frame, the time, the
// distance run and what the world holds (live objects, components, physics bodies, resident memory).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/component.hpp"

namespace Tolvane {

struct RunStatsLine {
    long long frame = 0;
    double time = 0;
    float distance = 0;
    long long objects = 0;
    long long components = 0;
    int bodies = 0;
    long long rssKib = 0;

    /// {"frame": ..., "rss_kib": ...} on one line.
    std::string Json() const;
};

/// What the world holds now (objects and components in play, templates left out).
RunStatsLine MeasureRun();
/// This process's resident memory, in KiB; 0 where the system does not say.
long long ResidentKib();

class RunStats final : public platform::Component {
public:
    /// Writes to `path`; false (and `error`) when it cannot be created.
    bool Open(const std::string& path, std::string& error);

    void Update() override;
    void OnDestroy() override;

private:
    struct Close {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Close> m_file;
    long long m_nextSecond = 1;
};

}  // namespace Tolvane
