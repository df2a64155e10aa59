// Welds its object's Rigidbody2D to another body (or to the world when none is set).
#pragma once

#include "platform/core/component.hpp"
#include "platform/physics/detail/body_slot.hpp"
#include "platform/physics/rigidbody_2d.hpp"

namespace platform {

/// The bodies keep the relative pose they have when the joint is made: at OnEnable, and again whenever
/// the connected body is changed. When the connected body is destroyed the joint lets go until it is given
/// another one.
///
/// With a frequency above 0 only the relative position stays fixed: the relative angle is held by a
/// spring of that frequency and damping ratio, so that a ragdoll flops instead of falling stiff. The
/// spring is tuned to the bodies' rotational inertia when the joint is made or its softness is changed.
class FixedJoint2D : public Component {
public:
    void Describe(Fields& fields) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    Rigidbody2D* ConnectedBody() const { return m_ConnectedBody.Get(); }
    /// Re-welds at once, where the two bodies are now. None welds the body to the world.
    void SetConnectedBody(Rigidbody2D* body);
    /// True while the weld is in the world.
    bool IsJoined() const { return m_joint != nullptr; }

    /// Hz of the angular spring; 0 keeps the angle rigid.
    float Frequency() const { return m_Frequency; }
    /// Takes effect at once, keeping the pose the joint was made in. Negative or non-finite is ignored.
    void SetFrequency(float hertz);
    /// 0 swings on, 1 settles without overshoot.
    float DampingRatio() const { return m_DampingRatio; }
    /// Takes effect at once. Negative or non-finite is ignored.
    void SetDampingRatio(float ratio);

private:
    friend class physics_detail::World;

    /// Box2D's angular stiffness and damping for these bodies; both 0 when rigid.
    void Spring(const b2Body& a, const b2Body& b, float& stiffness, float& damping) const;
    void ApplySpring();

    Ref<Rigidbody2D> m_ConnectedBody;
    bool m_EnableCollision = false;
    float m_Frequency = 0;
    float m_DampingRatio = 0.7f;

    physics_detail::World* m_world = nullptr;
    b2Joint* m_joint = nullptr;  // owned by the world
    bool m_lostBody = false;     // the connected body was destroyed under the joint
    bool m_warned = false;
    std::size_t m_index = physics_detail::kNoIndex;
};

}  // namespace platform
