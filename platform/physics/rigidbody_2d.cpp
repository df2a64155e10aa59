/*
 * Keeps a body's settings in the component and passes them to Box2D while a body exists. Setters
 * store the value first and then update the body or tell the world, so a component without a body
 * still remembers what it was given. Getters for motion, mass and pose prefer the body's live
 * value and fall back on the stored one or the transform. Angles are degrees on this side and
 * radians in Box2D.
 */
#include "platform/physics/rigidbody_2d.hpp"

#include <cmath>

#include "platform/physics/detail/world.hpp"

namespace platform {
namespace {

using physics_detail::FromB2;
using physics_detail::kDegreesPerRadian;
using physics_detail::kRadiansPerDegree;
using physics_detail::ToB2;

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

std::string FieldTraits<BodyType2D>::Kind() { return "a body type (\"dynamic\", \"kinematic\" or \"static\")"; }

// Names must match exactly, in lower case. On a wrong type or name it throws before assigning, so
// the field keeps its old value.
void FieldTraits<BodyType2D>::Read(BodyType2D& field, const Json& value, ReferenceResolver&) {
    if (!value.is_string()) throw FieldError("expected a body type: \"dynamic\", \"kinematic\" or \"static\"");
    const std::string name = value.get<std::string>();
    if (name == "dynamic") field = BodyType2D::Dynamic;
    else if (name == "kinematic") field = BodyType2D::Kinematic;
    else if (name == "static") field = BodyType2D::Static;
    else throw FieldError("unknown body type '" + name + "': expected \"dynamic\", \"kinematic\" or \"static\"");
}

// Dynamic leaves the switch and shares the last return with any value outside the enumeration. The
// words are those Read accepts, so a written type reads back the same.
Json FieldTraits<BodyType2D>::Write(const BodyType2D& field) {
    switch (field) {
        case BodyType2D::Kinematic: return "kinematic";
        case BodyType2D::Static: return "static";
        case BodyType2D::Dynamic: break;
    }
    return "dynamic";
}

namespace {
// Kept where Box2D's sums of forces and masses stay finite.
constexpr Limits kGravityScale{-1e3, 1e3};
constexpr Limits kMass{0, 1e9};
constexpr Limits kDamping{0, 1e6};
}  // namespace

void Rigidbody2D::Describe(Fields& f) {
    Component::Describe(f);
    f.Field("m_BodyType", m_BodyType);
    f.Field("m_Simulated", m_Simulated);
    f.Field("m_GravityScale", m_GravityScale, kGravityScale);
    f.Field("m_FreezeRotation", m_FreezeRotation);
    f.Field("m_Mass", m_Mass, kMass);
    f.Field("m_LinearDamping", m_LinearDamping, kDamping);
    f.Field("m_AngularDamping", m_AngularDamping, kDamping);
    f.Field("m_ContinuousCollision", m_ContinuousCollision);
    f.Operation("SetSimulated", &Rigidbody2D::SetSimulated);
    f.Operation("SetGravityScale", &Rigidbody2D::SetGravityScale);
    f.Operation("SetFreezeRotation", &Rigidbody2D::SetFreezeRotation);
    f.Operation("WakeUp", &Rigidbody2D::WakeUp);
}

// The world is looked up here and not again by the other methods. With no world at this point
// nothing is registered, and the setters just store.
void Rigidbody2D::Awake() {
    m_woken = true;
    if (physics_detail::World* world = physics_detail::CurrentWorld()) world->RegisterRigidbody(*this);
}

void Rigidbody2D::OnEnable() {
    if (m_world) m_world->UpdateEnabled(*this);
}

// The same call as OnEnable and SetSimulated: the world is told that something changed, not which
// way, and has to work out the state from the component.
void Rigidbody2D::OnDisable() {
    if (m_world) m_world->UpdateEnabled(*this);
}

void Rigidbody2D::OnDestroy() {
    if (m_world) m_world->UnregisterRigidbody(*this);
}

void Rigidbody2D::SetBodyType(BodyType2D type) {
    m_BodyType = type;
    if (m_world) m_world->ApplyBodySettings(*this);
}

// Forces, impulses and contacts change only the body's velocity, so m_velocity, the last value
// set, may be out of date while a body exists.
Vector2 Rigidbody2D::Velocity() const { return m_slot.body ? FromB2(m_slot.body->GetLinearVelocity()) : m_velocity; }

void Rigidbody2D::SetVelocity(Vector2 velocity) {
    if (!Finite(velocity)) return;
    m_velocity = velocity;
    if (m_slot.body) m_slot.body->SetLinearVelocity(ToB2(velocity));
}

float Rigidbody2D::AngularVelocity() const {
    return m_slot.body ? m_slot.body->GetAngularVelocity() * kDegreesPerRadian : m_angularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!std::isfinite(degreesPerSecond)) return;
    m_angularVelocity = degreesPerSecond;
    if (m_slot.body) m_slot.body->SetAngularVelocity(degreesPerSecond * kRadiansPerDegree);
}

// Without a body the force is dropped, not saved for later. `true` wakes a sleeping body, which
// would otherwise ignore the force.
void Rigidbody2D::AddForce(Vector2 force) {
    if (!m_slot.body || !Finite(force)) return;
    m_slot.body->ApplyForceToCenter(ToB2(force), true);
    if (!m_slot.enabled && m_world) m_world->ForcedWhileOff(m_slot);
}

void Rigidbody2D::AddImpulse(Vector2 impulse) {
    if (m_slot.body && Finite(impulse)) m_slot.body->ApplyLinearImpulseToCenter(ToB2(impulse), true);
}

void Rigidbody2D::SetSimulated(bool simulated) {
    m_Simulated = simulated;
    if (m_world) m_world->UpdateEnabled(*this);
}

void Rigidbody2D::SetGravityScale(float scale) {
    if (!std::isfinite(scale)) return;
    m_GravityScale = scale;
    if (m_slot.body) {
        m_slot.body->SetGravityScale(scale);
        // Box2D does not wake a body when its gravity scale changes, so one asleep on the ground
        // would stay there after its scale turned negative.
        m_slot.body->SetAwake(true);
    }
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    m_FreezeRotation = freeze;
    if (m_world) m_world->ApplyBodySettings(*this);
}

// May differ from the m_Mass that was set: Box2D reports 0 for static and kinematic bodies.
float Rigidbody2D::Mass() const { return m_slot.body ? m_slot.body->GetMass() : m_Mass; }

void Rigidbody2D::SetMass(float mass) {
    if (!std::isfinite(mass) || mass < 0) return;
    m_Mass = mass;
    if (m_world) m_world->ApplyMass(*this);
}

void Rigidbody2D::SetLinearDamping(float damping) {
    if (!std::isfinite(damping) || damping < 0) return;
    m_LinearDamping = damping;
    if (m_slot.body) m_slot.body->SetLinearDamping(damping);
}

// Reads the body, not the transform, so after game code moves the transform this can give the old
// place until the world takes the move over.
Vector2 Rigidbody2D::Position() const {
    return m_slot.body ? FromB2(m_slot.body->GetPosition()) : transform().Position().XY();
}

// Box2D does not wrap its angle, so a body that has turned past a full circle can read 370 rather
// than 10.
float Rigidbody2D::Rotation() const {
    return m_slot.body ? m_slot.body->GetAngle() * kDegreesPerRadian : transform().Rotation();
}

// Box2D keeps its awake flag apart from its enabled flag, so both are asked: a switched-off body
// does not count as awake.
bool Rigidbody2D::IsAwake() const { return m_slot.body && m_slot.body->IsEnabled() && m_slot.body->IsAwake(); }

void Rigidbody2D::WakeUp() {
    if (m_slot.body) m_slot.body->SetAwake(true);
}

}  // namespace platform
