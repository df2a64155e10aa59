// Splits a polygon outline into convex pieces small enough for Box2D.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/core/math.hpp"

namespace platform::physics_detail {

/// Convex, counter-clockwise pieces of at most `maxCorners` corners covering a simple outline (either
/// winding). False, with `error` saying why, for fewer than 3 distinct corners, no area, or crossing edges.
bool SplitConvex(std::span<const Vector2> outline, int maxCorners, std::vector<std::vector<Vector2>>& pieces,
                 std::string& error);

/// Twice the signed area: positive for a counter-clockwise outline.
double TwiceArea(std::span<const Vector2> outline);

}  // namespace platform::physics_detail
