// The colliders that an overlap query on a few layers could list near a place, found from the world's
// lists by layer without making the query: for a caller that keeps only what its query last told it
// (an eye's character, a follower's go-ahead) and need not ask when no answer could change that.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.hpp"

namespace platform {

class Collider2D;

namespace LayerCandidates {

/// Every collider that Physics2D::OverlapCircle(centre, radius, _, mask) could list now, and maybe a few
/// more (those whose broad-phase box comes near the circle's box), in no set order. False, with `out`
/// empty, when only the query can tell: no world, or more colliders on those layers than are worth a walk.
bool NearCircle(Vector2 centre, float radius, std::uint32_t layerMask, std::vector<Collider2D*>& out);
/// The same for Physics2D::OverlapBox(centre, size, 0, _, mask), the upright box.
bool NearBox(Vector2 centre, Vector2 size, std::uint32_t layerMask, std::vector<Collider2D*>& out);

}  // namespace LayerCandidates
}  // namespace platform
