// A character for tests of the game controller: it walks at a set speed and dies when told.
#pragma once

#include "characters/character.hpp"

namespace test {

// Fills in the abstract character with fixed numbers, null components and empty actions. Only
// position, velocity and death have behaviour, so code under test that asks for a body, collider,
// animator or particle system gets null.
class TestCharacter : public Tolvane::Characters::Character {
public:
    float MaxRunSpeed() const override { return 8; }
    float RunSmoothTime() const override { return 5; }
    float RunSpeed() const override { return 5; }
    float WalkSpeed() const override { return 1.75f; }
    float JumpStrength() const override { return 10; }
    platform::Vector2 Speed() const override { return {}; }
    const std::vector<std::string>& Actions() const override { return m_Actions; }
    std::string CurrentAction() const override { return {}; }
    // Nothing in this class fills m_Actions, so index 0 names no entry of Actions().
    int CurrentActionIndex() const override { return 0; }
    Tolvane::Utilities::GroundCheck* GroundCheck() const override { return nullptr; }
    platform::Rigidbody2D* Rigidbody2D() const override { return nullptr; }
    platform::Collider2D* Collider2D() const override { return nullptr; }
    platform::Animator* Animator() const override { return nullptr; }
    platform::ParticleSystem* RunParticleSystem() const override { return nullptr; }
    platform::ParticleSystem* JumpParticleSystem() const override { return nullptr; }
    platform::ParticleSystem* WaterParticleSystem() const override { return nullptr; }
    platform::ParticleSystem* BloodParticleSystem() const override { return nullptr; }
    Tolvane::Skeleton* Skeleton() const override { return nullptr; }
    bool IsDead() const override { return m_IsDead; }
    bool ClosingEye() const override { return false; }
    bool Guard() const override { return false; }
    bool Block() const override { return false; }
    platform::AudioSource* Audio() const override { return nullptr; }

    void Move(float) override {}
    void Jump() override {}
    // Both overloads end in the same guarded path, so m_OnDead is raised once however death is
    // asked for.
    void Die() override { Die(false); }
    void Die(bool blood) override;
    void EmitRunParticle() override {}
    // Clears only the death flag, after which Die() can raise m_OnDead again. Position and
    // velocity stay as they were.
    void Reset() override { m_IsDead = false; }

    void SetX(float x);
    // Takes effect at the next Update() and lasts until changed. A negative value walks left, and
    // death does not stop the walk, since Update() does not look at m_IsDead.
    void SetVelocity(float v) { m_Velocity = v; }
    /// What listeners of the death saw of IsDead.
    bool deadSeenByListener = true;

    void Describe(platform::Fields& f) override;
    void Update() override;

private:
    float m_Velocity = 0;  // walks right this many units per second of game time
    bool m_IsDead = false;
    std::vector<std::string> m_Actions;
};

}  // namespace test
