// The search for jump timings that carry the runner over a row of pieces: replays the run, and where
// it ends, tries every press place within a jump's reach before that point, one frame apart.
#pragma once

#include <limits>
#include <vector>

#include "game/piece_run.hpp"

namespace Tolvane {

struct PieceVerdict {
    bool passable = false;
    /// The narrowest range of press times that got past one obstacle, in milliseconds; infinite
    /// when no jump is needed.
    float tightestMs = std::numeric_limits<float>::infinity();
    /// The presses of the way found (runner x from the first piece's left edge), or of the furthest try.
    std::vector<float> presses;
    /// Where no press got the runner on, when not passable.
    float stuckX = 0;
};

class PieceSearch {
public:
    explicit PieceSearch(PieceRunner& runner) : m_runner(runner) {}

    /// Finds presses that pass `setup`'s pieces, trying `hint` first (the presses found for the
    /// pieces on their own, put end to end): when it passes, its windows are `hintMs`.
    PieceVerdict Search(const PieceRunSetup& setup, const std::vector<float>& hint = {}, float hintMs = 0);

    /// Runs one search may play before it gives up.
    static constexpr long long kRunBudget = 1500;

private:
    PieceVerdict Solve(const PieceRunSetup& setup, std::vector<float>& presses, float tightestMs, int depth);

    PieceRunner& m_runner;
    long long m_budget = 0;
    PieceVerdict m_furthest;
};

}  // namespace Tolvane
