#include "platform/physics/collider_2d.hpp"

#include <algorithm>
#include <cmath>

#include "platform/physics/detail/world.hpp"

namespace platform {

void Collider2D::Describe(Fields& f) {
    Component::Describe(f);
    f.Field("m_IsTrigger", m_IsTrigger);
    f.Field("m_Friction", m_Friction);
    f.Field("m_Bounciness", m_Bounciness);
    f.Field("m_Density", m_Density);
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
    if (trigger == m_IsTrigger) return;
    m_IsTrigger = trigger;
    // Anew: its touching pairs change from contacts to trigger overlaps or back.
    m_warned = false;
    if (m_world) m_world->RebuildCollider(*this, false);
}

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

Bounds2D Collider2D::Bounds() const {
    // Ground checks ask every frame: one outline per thread, reused, keeps its points' storage.
    static thread_local physics_detail::Outline outline;
    std::vector<Vector2> points = std::move(outline.points);
    points.clear();
    outline = physics_detail::Outline{};
    outline.points = std::move(points);
    GetOutline(outline);
    const Affine2D m = transform().LocalToWorld();
    if (outline.kind == physics_detail::Outline::Kind::Circle) {
        const Vector2 centre = m.Apply(Vector3(outline.centre)).XY();
        const float r = std::fabs(outline.radius) * std::max(std::hypot(m.a, m.c), std::hypot(m.b, m.d));
        return {centre - Vector2(r, r), centre + Vector2(r, r)};
    }
    if (outline.points.empty()) {
        const Vector2 p = transform().Position().XY();
        return {p, p};
    }
    Bounds2D box{Vector2(INFINITY, INFINITY), Vector2(-INFINITY, -INFINITY)};
    for (Vector2 p : outline.points) {
        const Vector2 w = m.Apply(Vector3(p)).XY();
        box.min = {std::min(box.min.x, w.x), std::min(box.min.y, w.y)};
        box.max = {std::max(box.max.x, w.x), std::max(box.max.y, w.y)};
    }
    return box;
}

void BoxCollider2D::Describe(Fields& f) {
    Collider2D::Describe(f);
    f.Field("m_Offset", m_Offset);
    f.Field("m_Size", m_Size);
}

void BoxCollider2D::GetOutline(physics_detail::Outline& outline) const {
    const Vector2 h{std::fabs(m_Size.x) * 0.5f, std::fabs(m_Size.y) * 0.5f};
    outline.kind = physics_detail::Outline::Kind::Polygon;
    outline.convex = true;
    outline.points = {m_Offset + Vector2(-h.x, -h.y), m_Offset + Vector2(h.x, -h.y), m_Offset + Vector2(h.x, h.y),
                      m_Offset + Vector2(-h.x, h.y)};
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
    f.Field("m_Offset", m_Offset);
    f.Field("m_Radius", m_Radius);
}

void CircleCollider2D::GetOutline(physics_detail::Outline& outline) const {
    outline.kind = physics_detail::Outline::Kind::Circle;
    outline.centre = m_Offset;
    outline.radius = m_Radius;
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
    f.Field("m_Offset", m_Offset);
    f.Field("m_Points", m_Points);
}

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
    f.Field("m_Offset", m_Offset);
    f.Field("m_Points", m_Points);
    f.Field("m_TwoSided", m_TwoSided);
}

void EdgeCollider2D::GetOutline(physics_detail::Outline& outline) const {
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

GameObject* Collision2D::gameObject() const {
    Collider2D* c = collider();
    return c ? &c->gameObject() : nullptr;
}

}  // namespace platform
