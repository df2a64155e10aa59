#include "platform/anim/frame_steps.hpp"

#include <algorithm>

namespace platform {

void FrameSteps::Record(double scaled, double unscaled) {
    if (!m_runs.empty() && m_runs.back().scaled == scaled && m_runs.back().unscaled == unscaled) {
        ++m_runs.back().end;
        return;
    }
    m_runs.push_back({scaled, unscaled, Frames() + 1});
}

void FrameSteps::Replay(double& time, bool unscaled, double speed, std::uint64_t from, std::uint64_t to) const {
    auto run = std::upper_bound(m_runs.begin(), m_runs.end(), from,
                                [](std::uint64_t frame, const Run& r) { return frame < r.end; });
    for (std::uint64_t frame = from; run != m_runs.end() && frame < to; ++run) {
        // The product a doze forms, added frame by frame: a sum of many would round otherwise.
        const double step = (unscaled ? run->unscaled : run->scaled) * speed;
        for (const std::uint64_t stop = std::min(run->end, to); frame < stop; ++frame) time += step;
    }
}

}  // namespace platform
