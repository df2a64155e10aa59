// The colliders that an overlap query on a few layers could list, found from the world's lists by layer
// without making the query: for a caller that keeps only what its query last told it (an eye's
// character, a follower's go-ahead) and need not ask when no answer could change that.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.hpp"

namespace platform {

class Collider2D;

namespace LayerCandidates {

/// Where the world's lists by layer stand: while it is the same, OnLayers lists the same colliders for
/// every mask. World 0: there is no world.
struct Listing {
    std::uint64_t world = 0;
    std::uint64_t edits = 0;
    bool operator==(const Listing&) const = default;
};
Listing CurrentListing();
/// Every collider that an overlap query on `layerMask` could list now, in no set order. False, with `out`
/// empty, when only the query can tell: no world, or more colliders on those layers than are worth a walk.
bool OnLayers(std::uint32_t layerMask, std::vector<Collider2D*>& out);
/// False when Physics2D::OverlapCircle(centre, radius, ...) surely does not list `collider` now: its
/// broad-phase boxes are clear of the circle's box. True may still be a miss.
bool MayMeetCircle(const Collider2D& collider, Vector2 centre, float radius);
/// The same for Physics2D::OverlapBox(centre, size, 0, ...), the upright box.
bool MayMeetBox(const Collider2D& collider, Vector2 centre, Vector2 size);

}  // namespace LayerCandidates
}  // namespace platform
