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

}  // namespace vector_art_detail
}  // namespace platform
