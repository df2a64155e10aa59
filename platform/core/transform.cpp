/*
 * Composes 2D poses down a hierarchy and keeps the parent and child links in step with them. World
 * reads call Refresh only on a stale transform; it asks the parent for its world state first, so a
 * chain is worked out from the root down. The world setters turn their value into a local one and
 * hand it to the local setters, which count the change and mark the descendants stale. Poses put
 * off are written through one callback shared by all transforms.
 */
#include "platform/core/transform.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/game_object.hpp"

namespace platform {
// The result applies `o` first and this map second, so parent times local takes a child's point to
// the world. z is only scaled and shifted: tz 1 and sz 2 over an inner tz of 3 give 7.
Affine2D Affine2D::operator*(const Affine2D& o) const {
    Affine2D r;
    r.a = a * o.a + b * o.c;
    r.b = a * o.b + b * o.d;
    r.c = c * o.a + d * o.c;
    r.d = c * o.b + d * o.d;
    r.tx = a * o.tx + b * o.ty + tx;
    r.ty = c * o.tx + d * o.ty + ty;
    r.tz = tz + sz * o.tz;
    r.sz = sz * o.sz;
    return r;
}

Affine2D Affine2D::Inverse() const {
    const float det = a * d - b * c;
    Affine2D r;
    // A map flattened by a zero x or y scale has no inverse. Only its translation is undone then,
    // which keeps the division below away from zero.
    if (std::fabs(det) < 1e-12f) {
        r.tx = -tx;
        r.ty = -ty;
        r.tz = -tz;
        return r;
    }
    const float inv = 1.0f / det;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // Uses the axes inverted just above: a scale of 2 with tx 6 gives r.a 0.5 and r.tx -3.
    r.tx = -(r.a * tx + r.b * ty);
    r.ty = -(r.c * tx + r.d * ty);
    r.sz = std::fabs(sz) < 1e-12f ? 1.0f : 1.0f / sz;
    r.tz = -tz * r.sz;
    return r;
}

// Scales, then rotates, then moves: at 90 degrees with x scale 2, the point (1, 0) lands about (0,
// 2) away from `position`.
Affine2D Affine2D::Compose(Vector3 position, float rotationDegrees, Vector3 scale) {
    const float rad = rotationDegrees * std::numbers::pi_v<float> / 180.0f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    Affine2D m;
    m.a = cs * scale.x;
    m.b = -sn * scale.y;
    m.c = sn * scale.x;
    m.d = cs * scale.y;
    m.tx = position.x;
    m.ty = position.y;
    m.tz = position.z;
    m.sz = scale.z;
    return m;
}

void Transform::Settle() {
    // OwePose stores the callback before it sets a mark, so a marked transform finds one here.
    s_settle();
}

const std::string& Transform::DisplayName() const { return m_gameObject->Name(); }

// The same sums, in the same order, as asking each parent afresh would make, so a cached answer is
// the fresh one to the bit.
void Transform::Refresh() const {
    SettleOwedPose();  // before the local pose is read: settling may write it
    const Affine2D local = Affine2D::Compose(m_localPosition, m_localRotation, m_localScale);
    if (m_parent) {
        const WorldState& up = m_parent->World();
        m_world.matrix = up.matrix * local;
        m_world.rotation = m_localRotation + up.rotation;
        m_world.scale = {up.scale.x * m_localScale.x, up.scale.y * m_localScale.y, up.scale.z * m_localScale.z};
        m_world.version = m_version + up.version;
        m_world.trails = m_trail || up.trails;
    } else {
        m_world = {local, m_localRotation, m_localScale, m_version, m_trail};
    }
    // Cleared only after the parent's state was worked out: MarkStale stops at a stale transform
    // and relies on no fresh one lying beneath it.
    m_stale = false;
}

// Only what the drawing makes of this transform and those under it changes: the version stays.
void Transform::SetCameraTrail(float factor, float lead) {
    if (m_trail && m_trailFactor == factor && m_trailLead == lead) return;
    m_trail = true;
    m_trailFactor = factor;
    m_trailLead = lead;
    MarkStale();  // worked out again, children included, to know they trail
}

void Transform::ClearCameraTrail() {
    if (!m_trail) return;
    m_trail = false;
    MarkStale();
}

// As Refresh with the trail's local x in place of the own one, from the drawn parent down.
Affine2D Transform::TrailedToWorld(float cameraX) const {
    Vector3 local = m_localPosition;
    // The anchor is the parent's plain world x, though the matrix below builds on its drawn one.
    // Factor 0.5, lead 1, camera 10 and anchor 2 give a local x of 3.
    if (m_trail) local.x = TrailX(m_trailFactor, m_trailLead, cameraX, m_parent ? m_parent->Position().x : 0.0f);
    const Affine2D own = Affine2D::Compose(local, m_localRotation, m_localScale);
    return m_parent ? m_parent->DrawnToWorld(cameraX) * own : own;
}

void Transform::SetPosition(Vector3 world) {
    // Under an unrotated parent at x 10 with scale 2, world x 16 is stored as local 3.
    SetLocalPosition(m_parent ? m_parent->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(float worldDegrees) {
    // Degrees are not wrapped: world 30 under a parent at 350 is stored as -320.
    SetLocalRotation(worldDegrees - (m_parent ? m_parent->Rotation() : 0.0f));
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    // Hanging a transform under itself or its own descendant would close a loop, and the walks up
    // the parents would not end.
    if (parent == m_parent || parent == this || (parent && parent->IsChildOf(*this))) return;
    // Only a move that keeps the world pose needs it: working it out for a new object costs a refresh.
    const Vector3 worldPos = keepWorld ? Position() : Vector3{};
    const float worldRot = keepWorld ? Rotation() : 0.0f;
    const Vector3 worldScale = keepWorld ? LossyScale() : Vector3{};
    // Both checks run while m_parent is still the old parent, so leaving counts as well as
    // joining. A move between two watched parents counts once.
    if ((m_parent && m_parent->Watched()) || (parent && parent->Watched())) ++s_watchedChildren;
    if (m_gameObject->IsTemplate() || (m_parent && m_parent->m_gameObject->IsTemplate()) ||
        (parent && parent->m_gameObject->IsTemplate()))
        GameObject::NoteTemplateShapeChange();
    if (m_parent) std::erase(m_parent->m_children, this);
    m_parent = parent;
    if (m_parent) m_parent->m_children.push_back(this);
    if (keepWorld) {
        // The setters convert against m_parent, so the new link has to be in place before they
        // run.
        SetPosition(worldPos);
        SetRotation(worldRot);
        if (m_parent) {
            const Vector3 ps = m_parent->LossyScale();
            // No local scale can bring back a size under a parent scaled to zero, so the world
            // value is taken as it is. Otherwise world 6 under 2 gives 3.
            auto div = [](float a, float b) { return std::fabs(b) < 1e-12f ? a : a / b; };
            m_localScale = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
        } else {
            m_localScale = worldScale;
        }
    }
    // Needed even when the setters found nothing to change: the scale was written directly, and
    // the world state must be worked out from the new parent.
    Touch();
    m_gameObject->OnParentChanged();
}

// Takes the first child of each name and does not go back: if only the second of two "Body"
// children holds "Arm", "Body/Arm" finds nothing. An empty path gives this transform itself.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->m_children) {
            if (child->gameObject().Name() == name) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &ancestor) return true;
    return false;
}

}  // namespace platform
