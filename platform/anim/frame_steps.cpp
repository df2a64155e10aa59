#include "platform/anim/frame_steps.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace platform {
namespace {

/// `time` plus `step`, `count` times over, rounded after every addition as a loop would round it, but
/// in a few moves. While the sum stays within one power of two its spacing u is fixed, so each addition
/// adds the same amount: the step rounded to a multiple of u. Only an exact half (rounded to even, which
/// depends on the sum) and a sum about to cross into the next power of two take a single addition.
void AddRepeatedly(double& time, double step, std::uint64_t count) {
    constexpr double kTwo53 = 9007199254740992.0;  // 2^53: the integers a double holds exactly stop here
    // A short rest costs less added up than worked out.
    constexpr std::uint64_t kFewFrames = 16;
    while (count > 0) {
        // Zero, tiny or odd sums, and steps not smaller than the sum, leave it within a few additions
        // of a spacing that is fixed, or are not worth more.
        if (count < kFewFrames || !(time >= 0x1p-1000 && step > 0 && step < time && std::isfinite(time))) {
            time += step;
            --count;
            continue;
        }
        // The power of two the sum lies above, and its spacing: exponent bits alone, no library call.
        const double floor2 = std::bit_cast<double>(std::bit_cast<std::uint64_t>(time) & 0x7ff0000000000000ull);
        const double spacing = floor2 * 0x1p-52;
        const double units = step / spacing;  // the step in spacings, exactly
        const double whole = std::floor(units);
        const double part = units - whole;
        if (part == 0.5) {
            time += step;
            --count;
            continue;
        }
        const double added = part > 0.5 ? whole + 1 : whole;
        if (added == 0) return;  // below half a spacing: the sum never moves again
        const double at = time / spacing;  // an integer in [2^52, 2^53)
        // In integers: a quotient of doubles may round up to one move too many.
        const std::uint64_t room =
            static_cast<std::uint64_t>(kTwo53 - 1 - at) / static_cast<std::uint64_t>(added);
        const std::uint64_t moves = std::min(count, room);
        if (moves == 0) {
            time += step;  // into the next power of two
            --count;
            continue;
        }
        time = (at + static_cast<double>(moves) * added) * spacing;
        count -= moves;
    }
}

}  // namespace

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
        const std::uint64_t stop = std::min(run->end, to);
        AddRepeatedly(time, step, stop - frame);
        frame = stop;
    }
}

}  // namespace platform
