#include "platform/physics/fixed_joint_2d.hpp"

#include "platform/physics/world.hpp"

namespace platform {

void FixedJoint2D::Describe(Fields& f) {
    Component::Describe(f);
    f.Field("m_ConnectedBody", m_ConnectedBody);
    f.Field("m_EnableCollision", m_EnableCollision);
    f.Operation("SetConnectedBody", &FixedJoint2D::SetConnectedBody);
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

}  // namespace platform
