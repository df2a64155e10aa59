#include "game/piece_search.hpp"

#include <algorithm>
#include <cmath>

namespace Tolvane {
namespace {

/// Coarse tries are this many frames apart; the edges of a passing range are then found frame by frame.
constexpr int kCoarseFrames = 3;
/// How far back of the place a run ended a press may still help: a jump's length, twice over (a
/// press may also need to come early, to land on a step before a second obstacle).
constexpr float kReachJumps = 2;
/// A press passed the obstacle when the runner stands on ground again this far past where it ended.
constexpr float kClearance = 0.5f;
/// Passing ranges tried at each jump, longest first, before the search goes back a jump.
constexpr std::size_t kRangesTried = 3;

bool Got(const PieceRunResult& r) {
    return r.end == PieceRunResult::End::Passed || r.end == PieceRunResult::End::Cleared;
}

struct Range {
    float first = 0, last = 0;
    int frames = 0;
};

}  // namespace

PieceVerdict PieceSearch::Search(const PieceRunSetup& setup, const std::vector<float>& hint, float hintMs) {
    m_budget = kRunBudget;
    m_furthest = {};
    PieceRunSetup whole = setup;
    whole.clearX = -1;
    if (!hint.empty()) {
        --m_budget;
        if (m_runner.Run(whole, hint).end == PieceRunResult::End::Passed)
            return PieceVerdict{true, hintMs, hint, 0};
    }
    std::vector<float> presses;
    PieceVerdict verdict = Solve(whole, presses, std::numeric_limits<float>::infinity(), 0);
    return verdict.passable ? verdict : m_furthest;
}

PieceVerdict PieceSearch::Solve(const PieceRunSetup& setup, std::vector<float>& presses, float tightestMs, int depth) {
    if (m_budget-- <= 0) return {};
    const PieceRunResult run = m_runner.Run(setup, presses);
    if (run.end == PieceRunResult::End::Passed) return PieceVerdict{true, tightestMs, presses, 0};
    if (run.x >= m_furthest.stuckX) m_furthest = PieceVerdict{false, tightestMs, presses, run.x};

    const float step = setup.speed * PieceRunner::kFrameTime;
    const float reach = setup.speed * m_runner.AirTime() * kReachJumps;
    const float from = std::max(presses.empty() ? 0.0f : presses.back() + step, run.x - reach);
    PieceRunSetup trial = setup;
    trial.clearX = run.x + kClearance;
    auto passes = [&](float at) {
        if (m_budget-- <= 0) return false;
        presses.push_back(at);
        const bool got = Got(m_runner.Run(trial, presses));
        presses.pop_back();
        return got;
    };

    // The passing ranges at the coarse spacing, each then widened frame by frame at both ends.
    std::vector<Range> ranges;
    bool open = false;
    for (float at = from; at < run.x; at += step * kCoarseFrames) {
        if (passes(at)) {
            if (!open) ranges.push_back({at, at, 1});
            ranges.back().last = at;
            open = true;
        } else {
            open = false;
        }
    }
    if (ranges.empty()) return {};
    std::stable_sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.last - a.first > b.last - b.first; });
    if (ranges.size() > kRangesTried) ranges.resize(kRangesTried);
    for (Range& range : ranges) {
        for (int i = 1; i < kCoarseFrames && range.first - step >= from && passes(range.first - step); ++i) range.first -= step;
        for (int i = 1; i < kCoarseFrames && range.last + step < run.x && passes(range.last + step); ++i) range.last += step;
        const float frames = std::round((range.last - range.first) / step) + 1;
        const float windowMs = frames * PieceRunner::kFrameTime * 1000;
        presses.push_back((range.first + range.last) / 2);
        PieceVerdict verdict = Solve(setup, presses, std::min(tightestMs, windowMs), depth + 1);
        presses.pop_back();
        if (verdict.passable) return verdict;
    }
    return {};
}

}  // namespace Tolvane
