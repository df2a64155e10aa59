// A spike: kills a living character that stays on it and hangs the body from it by the left hand.
#pragma once

#include "world/enemies/enemy.hpp"

namespace platform {
class FixedJoint2D;
class Rigidbody2D;
}  // namespace platform

namespace Tolvane {
class Skeleton;

namespace Enemies {

class Spike final : public Enemy {
public:
    Spike() : Enemy("Spike.Kill") {}

    platform::Collider2D* Collider2D() const override { return m_Collider2D.Get(); }
    platform::FixedJoint2D* FixedJoint2D() const { return m_FixedJoint2D.Get(); }
    /// Bleeds the target, welds its ragdoll's left hand to the spike and plays the spike sound.
    void Kill(Characters::Character& target) override;

    void Describe(platform::Fields& fields) override;
    void Awake() override;
    void OnDestroy() override;

private:
    void OnCollisionStay2D(const platform::Collision2D& collision) override;
    /// Lets go of the hand once that ragdoll is switched off, so that the runner's next death, far from
    /// here, does not drag the body back onto this spike.
    void Skeleton_OnActiveChanged(bool active);
    void Release();

    platform::Ref<platform::Collider2D> m_Collider2D;
    platform::Ref<platform::FixedJoint2D> m_FixedJoint2D;
    platform::Ref<platform::Rigidbody2D> m_authoredBody;  // what the joint held before any kill
    platform::Ref<Skeleton> m_pinned;
};

}  // namespace Enemies
}  // namespace Tolvane
