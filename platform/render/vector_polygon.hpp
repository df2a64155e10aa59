// Turning the points an artist gave into a polygon the tessellator can fill, for both sprite readers.
#pragma once

#include <string>
#include <vector>

#include "platform/render/vector_shape.hpp"

namespace platform {
namespace vector_art_detail {

/// Makes `shape` the polygon through `points` (any winding), or says in `problem` what is wrong with
/// them, naming points by their place in `points`.
bool ClosePolygon(std::vector<Vec> points, VectorArt::Shape& shape, std::string& problem);

/// The fill of a polygon ClosePolygon made (simple, counter-clockwise, no repeated or collinear points),
/// ear-clipped: three indices into `points` for each triangle.
/// Made by a sprite's first mesh, not when it is read: a run draws only some of the sprites it reads.
std::vector<int> EarClip(const std::vector<Vec>& points);

}  // namespace vector_art_detail
}  // namespace platform
