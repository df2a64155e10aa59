#include "platform/physics/fixed_joint_2d.hpp"

#include <cmath>

#include "platform/physics/detail/world.hpp"

namespace platform {

void FixedJoint2D::Describe(Fields& f) {
    Component::Describe(f);
    f.Field("m_ConnectedBody", m_ConnectedBody);
    f.Field("m_EnableCollision", m_EnableCollision);
    f.Field("m_Frequency", m_Frequency, Limits{-1e4, 1e4});
    f.Field("m_DampingRatio", m_DampingRatio, Limits{-1e3, 1e3});
    f.Operation("SetConnectedBody", &FixedJoint2D::SetConnectedBody);
    f.Operation("SetFrequency", &FixedJoint2D::SetFrequency);
    f.Operation("SetDampingRatio", &FixedJoint2D::SetDampingRatio);
}

void FixedJoint2D::Awake() {
    if (physics_detail::World* world = physics_detail::CurrentWorld()) world->RegisterJoint(*this);
}

void FixedJoint2D::OnEnable() {
    if (m_world) m_world->CreateJoint(*this);
}

void FixedJoint2D::OnDisable() {
    if (m_world) m_world->DestroyJoint(*this);
}

void FixedJoint2D::OnDestroy() {
    if (m_world) m_world->UnregisterJoint(*this);
}

void FixedJoint2D::SetConnectedBody(Rigidbody2D* body) {
    m_ConnectedBody = body;
    m_lostBody = false;
    // Box2D cannot change a joint's bodies: a new weld replaces the old one.
    if (m_world) m_world->CreateJoint(*this);
}

void FixedJoint2D::SetFrequency(float hertz) {
    if (!std::isfinite(hertz) || hertz < 0) return;
    m_Frequency = hertz;
    ApplySpring();
}

void FixedJoint2D::SetDampingRatio(float ratio) {
    if (!std::isfinite(ratio) || ratio < 0) return;
    m_DampingRatio = ratio;
    ApplySpring();
}

void FixedJoint2D::Spring(const b2Body& a, const b2Body& b, float& stiffness, float& damping) const {
    stiffness = 0;
    damping = 0;
    // Scene data reaches the fields unchecked: a bad frequency leaves the weld rigid rather than unstable.
    if (!std::isfinite(m_Frequency) || !(m_Frequency > 0)) return;
    const float ratio = std::isfinite(m_DampingRatio) && m_DampingRatio > 0 ? m_DampingRatio : 0.0f;
    // Tuned to the inertia, the same frequency swings a hand and a torso alike.
    b2AngularStiffness(stiffness, damping, m_Frequency, ratio, &a, &b);
}

void FixedJoint2D::ApplySpring() {
    if (!m_joint) return;
    // Changed in place: re-creating the weld would take the bodies' present pose as the rest pose.
    auto* weld = static_cast<b2WeldJoint*>(m_joint);
    float stiffness = 0;
    float damping = 0;
    Spring(*weld->GetBodyA(), *weld->GetBodyB(), stiffness, damping);
    // Waking only on a change lets the spring be retuned often without keeping a resting ragdoll awake.
    if (stiffness == weld->GetStiffness() && damping == weld->GetDamping()) return;
    weld->SetStiffness(stiffness);
    weld->SetDamping(damping);
    weld->GetBodyA()->SetAwake(true);
    weld->GetBodyB()->SetAwake(true);
}

}  // namespace platform
