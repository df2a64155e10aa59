// Moving keyboard and controller focus: the button nearest in a direction.
#pragma once

#include <span>

#include "platform/ui/layout.hpp"

namespace platform {

/// The index of the box nearest to `boxes[from]` in `direction` (canvas units, y up), or -1 when none
/// lies that way. Sideways distance counts double, so a button straight ahead wins over a nearer one
/// off to the side.
int NearestInDirection(std::span<const UiBox> boxes, int from, Vector2 direction);

}  // namespace platform
