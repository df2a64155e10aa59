// The steps of the frames nobody saw, kept in runs, so that a resting animator's clock can be moved on
// later by the very sums dozing through each frame would have made.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

class FrameSteps {
public:
    /// One more frame, of these scaled and unscaled steps (seconds, never negative).
    void Record(double scaled, double unscaled);
    /// Frames recorded since the last Clear.
    std::uint64_t Frames() const { return m_runs.empty() ? 0 : m_runs.back().end; }
    /// Runs of equal steps kept: a fixed clock keeps one, a changing one one a frame.
    std::size_t Runs() const { return m_runs.size(); }
    void Clear() { m_runs.clear(); }
    /// Adds to `time` each step of frames [from, to) times `speed`, one frame at a time.
    void Replay(double& time, bool unscaled, double speed, std::uint64_t from, std::uint64_t to) const;

private:
    struct Run {
        double scaled;
        double unscaled;
        std::uint64_t end;  // frames recorded up to and including this run
    };
    std::vector<Run> m_runs;
};

}  // namespace platform
