#include "platform/physics/detail/shape_cache.hpp"

#include <algorithm>
#include <bit>

#include "platform/physics/collider_2d.hpp"

namespace platform::physics_detail {
namespace {

// Only what the shapes are made from: the point-placing part of the map (its z parts place nothing).
std::array<float, 6> PlacementOf(const Affine2D& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

// Bit for bit, not by value: -0 and 0 place points on different zeros, and the pieces must come out
// exactly as a fresh build makes them.
bool Same(float x, float y) { return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y); }

bool SamePoints(const std::vector<Vector2>& a, const std::vector<Vector2>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](Vector2 p, Vector2 q) { return Same(p.x, q.x) && Same(p.y, q.y); });
}

}  // namespace

ShapeCache::Key ShapeCache::KeyOf(const Outline& outline, const Affine2D& placement) {
    // FNV-1a over the bits.
    Key h = 14695981039346656037ull;
    const auto mix = [&h](std::uint32_t word) {
        h ^= word;
        h *= 1099511628211ull;
    };
    mix(outline.convex ? 1u : 0u);
    for (float f : PlacementOf(placement)) mix(std::bit_cast<std::uint32_t>(f));
    for (Vector2 p : outline.points) {
        mix(std::bit_cast<std::uint32_t>(p.x));
        mix(std::bit_cast<std::uint32_t>(p.y));
    }
    return h;
}

const std::vector<b2PolygonShape>* ShapeCache::Find(Key key, const Outline& outline, const Affine2D& placement) {
    const std::array<float, 6> m = PlacementOf(placement);
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keys[i] != key) continue;
        const Entry& e = m_entries[i];
        if (e.convex != outline.convex || !SamePoints(e.points, outline.points)) continue;
        if (!std::equal(m.begin(), m.end(), e.placement.begin(), Same)) continue;
        ++m_hits;
        return &e.pieces;
    }
    return nullptr;
}

void ShapeCache::Store(Key key, const Outline& outline, const Affine2D& placement,
                       std::span<const b2PolygonShape> pieces) {
    std::size_t i = m_entries.size();
    if (i < kCapacity) {
        m_entries.emplace_back();
        m_keys.push_back(key);
    } else {
        i = m_next;
        m_next = (m_next + 1) % kCapacity;
        m_keys[i] = key;
    }
    Entry& e = m_entries[i];
    e.points.assign(outline.points.begin(), outline.points.end());
    e.placement = PlacementOf(placement);
    e.convex = outline.convex;
    e.pieces.assign(pieces.begin(), pieces.end());
}

}  // namespace platform::physics_detail
