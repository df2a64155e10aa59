// A body moved by the 2D physics: dynamic, kinematic or static, with the colliders on and below its object.
#pragma once

#include <string>

#include "platform/core/component.hpp"
#include "platform/physics/detail/body_slot.hpp"
#include "platform/reflect/fields.hpp"

namespace platform {

enum class BodyType2D {
    Dynamic,    // moved by forces, gravity and contacts
    Kinematic,  // moved only by its velocity; pushes dynamic bodies, ignores static ones
    Static,     // never moves in the simulation; game code may still move its transform
};

/// Scene data names the body type "dynamic", "kinematic" or "static".
template <>
struct FieldTraits<BodyType2D> {
    static std::string Kind();
    static void Read(BodyType2D& field, const Json& value, ReferenceResolver&);
    static void Copy(BodyType2D& dst, const BodyType2D& src, const CloneMap&) { dst = src; }
    static Json Write(const BodyType2D& field);
    static bool IsSet(const BodyType2D&) { return true; }
};

/// The body's pose is written to the transform after every physics step; moving the transform from game
/// code teleports the body before the next step. A disabled Rigidbody2D takes its colliders out of the
/// world, as Simulated off does.
class Rigidbody2D : public Component {
public:
    void Describe(Fields& fields) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    BodyType2D BodyType() const { return m_BodyType; }
    void SetBodyType(BodyType2D type);

    Vector2 Velocity() const;
    void SetVelocity(Vector2 velocity);
    /// Degrees per second, counter-clockwise.
    float AngularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);
    /// A force that acts during the next physics step only.
    void AddForce(Vector2 force);
    void AddImpulse(Vector2 impulse);

    /// Off: the body leaves the world's contacts and stops moving. On: it comes back where its transform is.
    bool Simulated() const { return m_Simulated; }
    void SetSimulated(bool simulated);

    float GravityScale() const { return m_GravityScale; }
    void SetGravityScale(float scale);
    bool FreezeRotation() const { return m_FreezeRotation; }
    void SetFreezeRotation(bool freeze);
    /// The mass in use: m_Mass when above 0, else what the colliders' densities give.
    float Mass() const;
    /// Above 0 overrides the colliders' densities; 0 goes back to them.
    void SetMass(float mass);
    float LinearDamping() const { return m_LinearDamping; }
    void SetLinearDamping(float damping);

    /// The body's own position and rotation (degrees); the transform's while there is no body.
    Vector2 Position() const;
    float Rotation() const;
    bool IsAwake() const;
    void WakeUp();

private:
    friend class physics_detail::World;

    BodyType2D m_BodyType = BodyType2D::Dynamic;
    bool m_Simulated = true;
    float m_GravityScale = 1;
    bool m_FreezeRotation = false;
    float m_Mass = 0;
    float m_LinearDamping = 0;
    float m_AngularDamping = 0.05f;
    bool m_ContinuousCollision = false;

    physics_detail::World* m_world = nullptr;
    physics_detail::BodySlot m_slot;
    bool m_woken = false;
    // Kept until there is a body to give them to.
    Vector2 m_velocity;
    float m_angularVelocity = 0;
};

}  // namespace platform
