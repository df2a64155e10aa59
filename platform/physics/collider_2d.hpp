// Collision shapes: boxes, circles, polygons and edge chains, on a Rigidbody2D's body or standing alone.
//
// A collider belongs to the nearest Rigidbody2D on its object or above it, placed relative to that body;
// with none above, it is static, with a body of its own that follows its transform when game code moves
// it. The object's lossy scale scales the shape. Disabling the collider (or its object) takes it out of
// the world.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/physics/detail/body_slot.hpp"

namespace platform {

class Fields;

/// A world axis-aligned box.
struct Bounds2D {
    Vector2 min;
    Vector2 max;

    Vector2 Center() const { return (min + max) * 0.5f; }
    Vector2 Size() const { return max - min; }
    Vector2 Extents() const { return Size() * 0.5f; }
    bool Contains(Vector2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool Intersects(const Bounds2D& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
    }
};

namespace physics_detail {

/// A collider's shape in its object's own space, before the transform places it.
struct Outline {
    enum class Kind { Circle, Polygon, Chain, TwoSidedEdges };
    Kind kind = Kind::Polygon;
    std::vector<Vector2> points;
    Vector2 centre;
    float radius = 0;
    bool convex = false;  // known convex and small enough: no need to split
};

}  // namespace physics_detail

class Collider2D : public Component {
public:
    void Describe(Fields& fields) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// A trigger touches without pushing and sends OnTriggerEnter2D instead of collision messages.
    bool IsTrigger() const { return m_IsTrigger; }
    void SetTrigger(bool trigger);
    float Friction() const { return m_Friction; }
    void SetFriction(float friction);
    float Bounciness() const { return m_Bounciness; }
    void SetBounciness(float bounciness);
    float Density() const { return m_Density; }
    void SetDensity(float density);

    /// The world box around the shape itself, from the transform as it is now (no Box2D margins), also
    /// while the collider is out of the world.
    Bounds2D Bounds() const;
    /// The body this collider is part of; none when it is static on its own.
    Rigidbody2D* AttachedRigidbody() const { return m_attached; }

    /// The shape in the object's own space.
    virtual void GetOutline(physics_detail::Outline& outline) const = 0;

protected:
    /// Builds the shape again after a shape field changed; a shape that cannot be built is reported again.
    void Rebuild();
    /// The world box worked out straight from the shape's own fields, for shapes that can: a ground check
    /// asks every frame, and the outline would be built for it each time. The same sums as from the
    /// outline, so either way gives the same box to the bit. False: ask the outline.
    virtual bool PlainBounds(const Affine2D& /*toWorld*/, Bounds2D& /*box*/) const { return false; }
    /// The world box from the outline.
    Bounds2D OutlineBounds(const Affine2D& toWorld) const;

private:
    friend class physics_detail::World;

    bool m_IsTrigger = false;
    float m_Friction = 0.4f;
    float m_Bounciness = 0;
    float m_Density = 1;

    physics_detail::World* m_world = nullptr;
    physics_detail::BodySlot m_ownSlot;             // when no Rigidbody2D is above
    physics_detail::BodySlot* m_slot = nullptr;     // the body the fixtures are on, while in the world
    Rigidbody2D* m_attached = nullptr;
    // The fixtures are owned by the world; the list, made with every copy, is recycled.
    std::vector<b2Fixture*, detail::PoolAllocator<b2Fixture*>> m_fixtures;
    std::uint64_t m_seenVersion = 0;                // of a collider on a child of its body's object
    physics_detail::ColliderMoves m_moves;          // watches that child's transform
    Affine2D m_placement;                           // object-to-body map the shape was built with
    int m_layer = 0;
    bool m_onChild = false;
    bool m_warned = false;
    std::size_t m_index = physics_detail::kNoIndex;
};

class BoxCollider2D : public Collider2D {
public:
    void Describe(Fields& fields) override;
    void GetOutline(physics_detail::Outline& outline) const override;

    Vector2 Offset() const { return m_Offset; }
    void SetOffset(Vector2 offset);
    Vector2 Size() const { return m_Size; }
    void SetSize(Vector2 size);

protected:
    bool PlainBounds(const Affine2D& toWorld, Bounds2D& box) const override;

private:
    Vector2 m_Offset;
    Vector2 m_Size{1, 1};
};

class CircleCollider2D : public Collider2D {
public:
    void Describe(Fields& fields) override;
    void GetOutline(physics_detail::Outline& outline) const override;

    Vector2 Offset() const { return m_Offset; }
    void SetOffset(Vector2 offset);
    float Radius() const { return m_Radius; }
    void SetRadius(float radius);

protected:
    bool PlainBounds(const Affine2D& toWorld, Bounds2D& box) const override;

private:
    Vector2 m_Offset;
    float m_Radius = 0.5f;
};

/// A closed outline of at least 3 points. Convex outlines of up to 8 points are one shape; larger or
/// concave ones are split into convex pieces. Outlines whose edges cross are refused with a message.
class PolygonCollider2D : public Collider2D {
public:
    void Describe(Fields& fields) override;
    void GetOutline(physics_detail::Outline& outline) const override;

    const std::vector<Vector2>& Points() const { return m_Points; }
    void SetPoints(std::vector<Vector2> points);

private:
    Vector2 m_Offset;
    std::vector<Vector2> m_Points;
};

/// An open chain of at least 2 points. Solid on the left of the direction of travel only, so points
/// listed left to right make a floor that is landed on from above and passed through from below;
/// m_TwoSided makes every segment solid from both sides (without the smooth sliding over joins). Rays hit
/// edges from either side.
class EdgeCollider2D : public Collider2D {
public:
    void Describe(Fields& fields) override;
    void GetOutline(physics_detail::Outline& outline) const override;

    const std::vector<Vector2>& Points() const { return m_Points; }
    void SetPoints(std::vector<Vector2> points);
    bool TwoSided() const { return m_TwoSided; }
    void SetTwoSided(bool twoSided);

private:
    Vector2 m_Offset;
    std::vector<Vector2> m_Points{{-0.5f, 0}, {0.5f, 0}};
    bool m_TwoSided = false;
};

}  // namespace platform
