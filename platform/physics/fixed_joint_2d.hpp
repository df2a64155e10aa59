// Welds its object's Rigidbody2D to another body (or to the world when none is set).
#pragma once

#include "platform/core/component.hpp"
#include "platform/physics/body_slot.hpp"
#include "platform/physics/rigidbody_2d.hpp"

namespace platform {

/// The bodies keep the relative pose they have when the joint is made: at OnEnable, and again whenever
/// the connected body is changed. When the connected body is destroyed the joint lets go until it is given
/// another one.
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

private:
    friend class physics_detail::World;

    Ref<Rigidbody2D> m_ConnectedBody;
    bool m_EnableCollision = false;

    physics_detail::World* m_world = nullptr;
    b2Joint* m_joint = nullptr;  // owned by the world
    bool m_lostBody = false;     // the connected body was destroyed under the joint
    bool m_warned = false;
    std::size_t m_index = physics_detail::kNoIndex;
};

}  // namespace platform
