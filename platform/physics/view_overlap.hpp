// An upright box asked about every frame as it drifts a little (a view that follows a runner): it finds
// the colliders that Physics2D::OverlapBox over every layer finds, without walking the world's tree each
// time. The tree is walked over a wider region only when the box leaves it or a standing collider (one
// on a static body: its own, or a static Rigidbody2D's) changed; in between the standing ones found there
// are tested alone, and whatever is on any other Rigidbody2D's body, which may move anywhere
// unannounced, is tested every time.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <box2d/box2d.h>

#include "platform/physics/collider_2d.hpp"

namespace platform {

namespace physics_detail {
class World;
struct ViewLog;
}

class ViewOverlap {
public:
    /// How much wider than the box the region walked is, on each side.
    struct Reach {
        float back = 1, ahead = 12, below = 3, above = 5;
    };
    ViewOverlap() = default;
    explicit ViewOverlap(Reach reach) : m_reach(reach) {}

    /// The colliders the upright box overlaps, each once: the standing ones as their places in Found(), the
    /// moving ones as themselves, each list in no set order. Together the colliders that
    /// Physics2D::OverlapBox(centre, size, 0) lists; none for a box that query refuses.
    void Overlap(Vector2 centre, Vector2 size, std::vector<std::uint32_t>& standing, std::vector<Collider2D*>& moving);
    /// Room for this many standing colliders and pieces of them, so that a walk over a busy region
    /// need not grow the lists.
    void Reserve(std::size_t colliders);
    /// The standing colliders of the region walked last, each once; their places hold until the next walk,
    /// and a collider gone since leaves an empty place.
    std::span<Collider2D* const> Found() const { return m_found; }
    /// Walks of the tree so far: when it changed, the places in Found() are new.
    std::uint64_t Walks() const { return m_walks; }

private:
    /// One child of a fixture, with its shape placed in the world for quick tests.
    struct Piece {
        const b2Fixture* fixture = nullptr;
        int child = 0;
        std::uint32_t owner = 0;  // place in m_found
        b2AABB bounds{};          // Box2D's own tight box of it, skin included
        int count = 0;            // polygon corners; 0 for a circle, -1 for any other shape
        float radius = 0;         // the circle's, or the polygon's skin
        b2Vec2 centre{0, 0};
        b2Vec2 corners[b2_maxPolygonVertices];
        b2Vec2 normals[b2_maxPolygonVertices];
        // A polygon's gap (see Overlaps) as last worked out, and the box it was worked out for: a box
        // moved by d on any side moves the gap by less than 2d, so it is worked out again only when
        // that could change the answer.
        bool gapKnown = false;
        float gap = 0;
        b2AABB gapFor{};
    };
    /// The box asked for, as the world's query makes it; the shape itself only once a distance is measured.
    struct Query {
        b2Vec2 half{0, 0};
        b2Transform xf;
        b2AABB bounds;
        const b2PolygonShape& Shape() const;

    private:
        mutable b2PolygonShape m_shape;
        mutable bool m_built = false;
    };

    /// One child of a fixture on a moving body: its box is read where Box2D keeps it up to date.
    struct Mover {
        b2Fixture* fixture = nullptr;
        int child = 0;
        const b2AABB* bounds = nullptr;
        Collider2D* collider = nullptr;
    };

    void Walk(physics_detail::World& world, const b2AABB& box);
    void ListMovers(const physics_detail::ViewLog& log);
    /// Catches up with the standing changes since the last look without a walk, when all were colliders
    /// gone; false when a walk is needed.
    bool Follow(const physics_detail::ViewLog& log);
    static void Place(const b2Fixture& f, int child, Piece& piece);
    /// Whether the piece overlaps the query as the world's query decides it.
    static bool Overlaps(Piece& piece, const Query& q);
    /// Whether the query's bounds are those Box2D works out for its shape, and whether the lists hold
    /// what the world's own query finds: for checked builds.
    static bool SameBounds(const Query& q);
    bool AgreesWithWorld(Vector2 centre, Vector2 size, const std::vector<std::uint32_t>& standing,
                         const std::vector<Collider2D*>& moving) const;

    Reach m_reach;
    std::vector<Collider2D*> m_found;
    std::vector<Piece> m_pieces;  // of m_found, grouped by owner
    /// Beside m_pieces (same place), each one's box and owner packed together: most are settled by those.
    struct Glance {
        b2AABB bounds;
        std::uint32_t owner;
    };
    std::vector<Glance> m_glances;
    b2AABB m_region{};
    const physics_detail::World* m_world = nullptr;
    std::uint64_t m_serial = 0;
    std::uint64_t m_changesSeen = 0;
    std::uint64_t m_walks = 0;
    std::vector<Mover> m_movers;
    std::uint64_t m_moversSerial = 0;
    std::uint64_t m_moverChangesSeen = 0;
    Piece m_moving;  // reused for each moving piece
};

}  // namespace platform
