// The convex pieces a polygon outline makes at one placement, kept for the next collider that asks for the
// same: every copy of a piece has the same outlines at the same placements, and splitting them is most of
// what waking a copy's colliders costs.
#pragma once

#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/transform.hpp"

namespace platform::physics_detail {

struct Outline;

class ShapeCache {
public:
    /// What the kept entries are told apart by, worked out once for a look-up and the store after it.
    using Key = std::uint64_t;
    static Key KeyOf(const Outline& outline, const Affine2D& placement);

    /// The pieces kept for exactly this outline and placement (equal bit for bit), or none.
    const std::vector<b2PolygonShape>* Find(Key key, const Outline& outline, const Affine2D& placement);
    /// Keeps `pieces` as what `outline` at `placement` makes. Past the capacity the oldest entry gives up
    /// its place (and its storage), so colliders edited in play cannot grow it.
    void Store(Key key, const Outline& outline, const Affine2D& placement, std::span<const b2PolygonShape> pieces);

    std::size_t Hits() const { return m_hits; }
    static constexpr std::size_t kCapacity = 256;

private:
    struct Entry {
        std::vector<Vector2> points;
        std::array<float, 6> placement{};
        bool convex = false;
        std::vector<b2PolygonShape> pieces;
    };
    std::vector<Key> m_keys;  // beside m_entries, packed for the look-up's walk
    std::vector<Entry> m_entries;
    std::size_t m_next = 0;  // the entry the next store takes once full
    std::size_t m_hits = 0;
};

}  // namespace platform::physics_detail
