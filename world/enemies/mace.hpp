// A mace carried along a path: kills the characters it hits, and slams (dust, sound, a squashed body)
// when it hits while moving into what it touches.
#pragma once

#include "platform/core/math.hpp"
#include "world/enemies/enemy.hpp"

namespace platform {
class Animator;
class ParticleSystem;
}  // namespace platform

namespace Tolvane {
namespace Utilities {
class PathFollower;
}

namespace Enemies {

class Mace final : public Enemy {
public:
    Mace() : Enemy("Mace.Kill") {}

    platform::Collider2D* Collider2D() const override { return m_Collider2D.Get(); }
    platform::Animator* Animator() const { return m_Animator.Get(); }
    Utilities::PathFollower* PathFollower() const { return m_PathFollower.Get(); }
    float MaulSpeed() const { return m_MaulSpeed; }
    float MaulScale() const { return m_MaulScale; }
    platform::ParticleSystem* ParticleSystem() const { return m_ParticleSystem.Get(); }

    /// Stops the follower, bleeds the target, smiles and plays the spike sound.
    void Kill(Characters::Character& target) override;

    void Describe(platform::Fields& fields) override;
    void Awake() override;
    void OnDestroy() override;
    /// Sound and a copy of the dust at `position`, removed after the dust's duration.
    virtual void Slam(platform::Vector3 position);

    /// Whether a contact with this normal (as the physics hands it to the mace) is a maul at the mace's
    /// present velocity.
    bool IsMaul(platform::Vector2 normal) const;

private:
    void Reset();
    void OnCollisionEnter2D(const platform::Collision2D& collision) override;

    platform::Ref<platform::Collider2D> m_Collider2D;
    platform::Ref<platform::Animator> m_Animator;
    platform::Ref<Utilities::PathFollower> m_PathFollower;
    float m_MaulSpeed = 0.5f;
    float m_MaulScale = 0.8f;
    platform::Ref<platform::ParticleSystem> m_ParticleSystem;
    // Nobody listens: it puts each slam, with where it happened, into the trace.
    platform::Event<float, float> m_Slammed{"Mace.Slam", this};
};

}  // namespace Enemies
}  // namespace Tolvane
