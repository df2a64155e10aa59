// The ragdoll of a character: seven bodies switched on at death and off at a reset, and the eyes.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/event.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace platform {
class GameObject;
class Rigidbody2D;
}  // namespace platform

namespace Tolvane {

class Skeleton final : public platform::Component {
public:
    using ActiveChangedHandler = platform::Handler<bool>;

    platform::Rigidbody2D* Body() const { return m_Body.Get(); }
    platform::Rigidbody2D* RightFoot() const { return m_RightFoot.Get(); }
    platform::Rigidbody2D* LeftFoot() const { return m_LeftFoot.Get(); }
    platform::Rigidbody2D* RightHand() const { return m_RightHand.Get(); }
    platform::Rigidbody2D* LeftHand() const { return m_LeftHand.Get(); }
    platform::Rigidbody2D* RightArm() const { return m_RightArm.Get(); }
    platform::Rigidbody2D* LeftArm() const { return m_LeftArm.Get(); }
    platform::GameObject* LeftEye() const { return m_LeftEye.Get(); }
    platform::GameObject* RightEye() const { return m_RightEye.Get(); }
    bool IsActive() const { return m_IsActive; }

    platform::Event<bool> OnActiveChanged{"Skeleton.OnActiveChanged", this};

    /// Switches the ragdoll on or off. Switching on sends every part off at `velocity`; switching off
    /// gives the torso `velocity` first.
    void SetActive(bool active, platform::Vector2 velocity);

    void Describe(platform::Fields& fields) override;

private:
    platform::Ref<platform::Rigidbody2D> m_Body;
    platform::Ref<platform::Rigidbody2D> m_RightFoot;
    platform::Ref<platform::Rigidbody2D> m_LeftFoot;
    platform::Ref<platform::Rigidbody2D> m_RightHand;
    platform::Ref<platform::Rigidbody2D> m_LeftHand;
    platform::Ref<platform::Rigidbody2D> m_RightArm;
    platform::Ref<platform::Rigidbody2D> m_LeftArm;
    platform::Ref<platform::GameObject> m_LeftEye;
    platform::Ref<platform::GameObject> m_RightEye;
    bool m_IsActive = false;
};

}  // namespace Tolvane
