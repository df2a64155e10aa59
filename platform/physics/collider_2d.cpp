/*
 * Gives colliders their stored fields, their lifecycle hooks and their shape in object space,
 * while the physics world does the work on bodies and fixtures. The hooks register a collider on
 * waking, attach and detach it as it is enabled and disabled, and unregister it at the end.
 * Setters store the new value first, then hand the world the collider itself, and without a world
 * they only store. World boxes need no physics world: they come from the shape fields and the
 * transform as it is at the call.
 */
#include "platform/physics/collider_2d.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "platform/physics/detail/world.hpp"

namespace platform {
namespace {

// What Box2D can hold: its asserts (kept on in Debian's build) abort on a mass or inertia that is
// not finite, which a shape of 1e20 units or a density of 1e38 gives. Within these, even at the
// largest authored scale, mass and inertia stay far inside a float.
constexpr Limits kLength{-1e4, 1e4};  // offsets and points, in units
constexpr Limits kExtent{0, 1e4};     // sizes and radii
constexpr Limits kDensity{0, 1e5};
constexpr Limits kSurface{0, 1e3};    // friction and bounciness

}  // namespace

void Collider2D::Describe(Fields& f) {
    Component::Describe(f);
    f.Field("m_IsTrigger", m_IsTrigger);
    f.Field("m_Friction", m_Friction, kSurface);
    f.Field("m_Bounciness", m_Bounciness, kSurface);
    f.Field("m_Density", m_Density, kDensity);
    f.Operation("SetTrigger", &Collider2D::SetTrigger);
}

void Collider2D::Awake() {
    if (physics_detail::World* world = physics_detail::CurrentWorld()) world->RegisterCollider(*this);
}

void Collider2D::OnEnable() {
    if (m_world) m_world->AttachCollider(*this);
}

void Collider2D::OnDisable() {
    if (m_world) m_world->DetachCollider(*this);
}

void Collider2D::OnDestroy() {
    if (m_world) m_world->UnregisterCollider(*this);
}

void Collider2D::SetTrigger(bool trigger) {
    // Setting the value it already has must not rebuild, as that would disturb pairs that are
    // touching.
    if (trigger == m_IsTrigger) return;
    m_IsTrigger = trigger;
    // Anew: its touching pairs change from contacts to trigger overlaps or back.
    m_warned = false;
    if (m_world) m_world->RebuildCollider(*this, false);
}

// Friction, bounciness and density leave the outline as it is, so these setters ask for a material
// update and not for a rebuild.
void Collider2D::SetFriction(float friction) {
    m_Friction = friction;
    if (m_world) m_world->UpdateMaterial(*this);
}

void Collider2D::SetBounciness(float bounciness) {
    m_Bounciness = bounciness;
    if (m_world) m_world->UpdateMaterial(*this);
}

void Collider2D::SetDensity(float density) {
    m_Density = density;
    if (m_world) m_world->UpdateMaterial(*this);
}

void Collider2D::Rebuild() {
    m_warned = false;
    if (m_world) m_world->RebuildCollider(*this);
}

namespace {

// The radius grows by the larger of the map's two axis scales, so a circle stays a circle under
// uneven scale: radius 0.5 with a = 2, d = 3 and b = c = 0 reaches 1.5 both ways. The absolute
// value keeps min below max for a negative radius.
Bounds2D CircleBounds(const Affine2D& m, Vector2 centre, float radius) {
    const Vector2 at = m.Apply(Vector3(centre)).XY();
    const float r = std::fabs(radius) * std::max(std::hypot(m.a, m.c), std::hypot(m.b, m.d));
    return {at - Vector2(r, r), at + Vector2(r, r)};
}

Bounds2D PointsBounds(const Affine2D& m, std::span<const Vector2> points) {
    // Starts inside out, so that the first point sets both corners. With no points it stays that
    // way, so callers must deal with an empty list first.
    Bounds2D box{Vector2(INFINITY, INFINITY), Vector2(-INFINITY, -INFINITY)};
    for (Vector2 p : points) {
        const Vector2 w = m.Apply(Vector3(p)).XY();
        box.min = {std::min(box.min.x, w.x), std::min(box.min.y, w.y)};
        box.max = {std::max(box.max.x, w.x), std::max(box.max.y, w.y)};
    }
    return box;
}

// Corners run counter-clockwise from the lower left, and a negative size gives the same order.
// Offset (1, 0) with size (2, 4) gives (0, -2), (2, -2), (2, 2), (0, 2).
std::array<Vector2, 4> BoxCorners(Vector2 offset, Vector2 size) {
    const Vector2 h{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
    return {offset + Vector2(-h.x, -h.y), offset + Vector2(h.x, -h.y), offset + Vector2(h.x, h.y),
            offset + Vector2(-h.x, h.y)};
}

}  // namespace

Bounds2D Collider2D::Bounds() const {
    const Affine2D m = transform().LocalToWorld();
    Bounds2D box;
    if (PlainBounds(m, box)) return box;
    return OutlineBounds(m);
}

Bounds2D Collider2D::OutlineBounds(const Affine2D& m) const {
    // One outline per thread, reused, keeps its points' storage.
    static thread_local physics_detail::Outline outline;
    // The storage is moved out before the reset and back after it. The reset is needed because a
    // shape fills in only the fields it uses, and the rest would otherwise still hold the previous
    // collider's values.
    std::vector<Vector2> points = std::move(outline.points);
    points.clear();
    outline = physics_detail::Outline{};
    outline.points = std::move(points);
    GetOutline(outline);
    // Tested before the points, since a circle leaves them empty.
    if (outline.kind == physics_detail::Outline::Kind::Circle) return CircleBounds(m, outline.centre, outline.radius);
    // A shape without points gets a box of no size at the object's position, not an infinite one.
    if (outline.points.empty()) {
        const Vector2 p = transform().Position().XY();
        return {p, p};
    }
    return PointsBounds(m, outline.points);
}

void BoxCollider2D::Describe(Fields& f) {
    Collider2D::Describe(f);
    f.Field("m_Offset", m_Offset, kLength);
    f.Field("m_Size", m_Size, kExtent);
}

void BoxCollider2D::GetOutline(physics_detail::Outline& outline) const {
    const std::array<Vector2, 4> corners = BoxCorners(m_Offset, m_Size);
    outline.kind = physics_detail::Outline::Kind::Polygon;
    outline.convex = true;
    outline.points.assign(corners.begin(), corners.end());
}

// Uses the same corners as GetOutline; a change to one path must reach the other, or the two boxes
// differ.
bool BoxCollider2D::PlainBounds(const Affine2D& m, Bounds2D& box) const {
    box = PointsBounds(m, BoxCorners(m_Offset, m_Size));
    return true;
}

void BoxCollider2D::SetOffset(Vector2 offset) {
    m_Offset = offset;
    Rebuild();
}

void BoxCollider2D::SetSize(Vector2 size) {
    m_Size = size;
    Rebuild();
}

void CircleCollider2D::Describe(Fields& f) {
    Collider2D::Describe(f);
    f.Field("m_Offset", m_Offset, kLength);
    f.Field("m_Radius", m_Radius, kExtent);
}

void CircleCollider2D::GetOutline(physics_detail::Outline& outline) const {
    outline.kind = physics_detail::Outline::Kind::Circle;
    outline.centre = m_Offset;
    outline.radius = m_Radius;
}

bool CircleCollider2D::PlainBounds(const Affine2D& m, Bounds2D& box) const {
    box = CircleBounds(m, m_Offset, m_Radius);
    return true;
}

void CircleCollider2D::SetOffset(Vector2 offset) {
    m_Offset = offset;
    Rebuild();
}

void CircleCollider2D::SetRadius(float radius) {
    m_Radius = radius;
    Rebuild();
}

void PolygonCollider2D::Describe(Fields& f) {
    Collider2D::Describe(f);
    f.Field("m_Offset", m_Offset, kLength);
    f.Field("m_Points", m_Points, kLength);
}

// The offset is added here, so Points() gives the list without it. Convex stays false even for a
// convex list, as nothing here checks it.
void PolygonCollider2D::GetOutline(physics_detail::Outline& outline) const {
    outline.kind = physics_detail::Outline::Kind::Polygon;
    outline.convex = false;
    outline.points.clear();
    for (Vector2 p : m_Points) outline.points.push_back(p + m_Offset);
}

void PolygonCollider2D::SetPoints(std::vector<Vector2> points) {
    m_Points = std::move(points);
    Rebuild();
}

void EdgeCollider2D::Describe(Fields& f) {
    Collider2D::Describe(f);
    f.Field("m_Offset", m_Offset, kLength);
    f.Field("m_Points", m_Points, kLength);
    f.Field("m_TwoSided", m_TwoSided);
}

void EdgeCollider2D::GetOutline(physics_detail::Outline& outline) const {
    // The two-sided flag picks the kind of outline, so changing it takes a full rebuild.
    outline.kind = m_TwoSided ? physics_detail::Outline::Kind::TwoSidedEdges : physics_detail::Outline::Kind::Chain;
    outline.points.clear();
    for (Vector2 p : m_Points) outline.points.push_back(p + m_Offset);
}

void EdgeCollider2D::SetPoints(std::vector<Vector2> points) {
    m_Points = std::move(points);
    Rebuild();
}

void EdgeCollider2D::SetTwoSided(bool twoSided) {
    m_TwoSided = twoSided;
    Rebuild();
}

// Defined here because it needs the whole Collider2D type, which the collision header only
// declares.
GameObject* Collision2D::gameObject() const {
    Collider2D* c = collider();
    return c ? &c->gameObject() : nullptr;
}

}  // namespace platform
