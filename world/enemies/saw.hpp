// A spinning saw: kills whatever character touches it, and saws audibly while the runner does.
#pragma once

#include "world/enemies/enemy.hpp"

namespace platform {
class AudioClip;
class AudioSource;
class Transform;
}  // namespace platform

namespace Tolvane::Enemies {

class Saw final : public Enemy {
public:
    Saw() : Enemy("Saw.Kill") {}

    platform::Collider2D* Collider2D() const override { return m_Collider2D.Get(); }
    /// Bleeds the target, dead or not.
    void Kill(Characters::Character& target) override;

    platform::Transform* TargetRotation() const { return targetRotation.Get(); }
    float Speed() const { return m_Speed; }
    bool RotateClockwise() const { return m_RotateClockwise; }

    void Describe(platform::Fields& fields) override;
    void Start() override;
    /// Turns by a fixed step per frame, so the saw spins on while the run is frozen.
    void Update() override;

private:
    void OnCollisionEnter2D(const platform::Collision2D& collision) override;
    void OnCollisionStay2D(const platform::Collision2D& collision) override;
    void OnCollisionExit2D(const platform::Collision2D& collision) override;

    platform::Ref<platform::Collider2D> m_Collider2D;
    platform::Ref<platform::Transform> targetRotation;
    float m_Speed = 1;
    bool m_RotateClockwise = false;
    platform::Ref<platform::AudioClip> m_DefaultSound;
    platform::Ref<platform::AudioClip> m_SawingSound;
    platform::Ref<platform::AudioSource> m_AudioSource;
};

}  // namespace Tolvane::Enemies
