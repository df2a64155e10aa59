// A placed copy's key in the generator's maps: the full 3D position, compared exactly.
#pragma once

#include <tuple>

#include "platform/core/math.hpp"

namespace Tolvane::TerrainGeneration {

/// Orders by x, then y, then z, so that a map walks the pieces from left to right; two keys are the
/// same key only when all three components are equal.
struct ExactPositionLess {
    bool operator()(const platform::Vector3& a, const platform::Vector3& b) const {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    }
};

}  // namespace Tolvane::TerrainGeneration
