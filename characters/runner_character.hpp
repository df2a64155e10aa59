// What the runner and the second character share: their fields, their speed build-up, their jump,
// dust, footsteps and landing, their ragdoll and reset, and the animation parameters they feed.
#pragma once

#include "characters/character.hpp"
#include "platform/anim/animator.hpp"
#include "platform/input/input.hpp"
#include "platform/core/routine.hpp"
#include "platform/reflect/wired_event.hpp"

namespace Tolvane::Characters {

class RunnerCharacter : public Character {
public:
    using CharacterDeadEvent = platform::WiredEvent<>;

    float MaxRunSpeed() const override { return m_MaxRunSpeed; }
    float RunSmoothTime() const override { return m_RunSmoothTime; }
    float RunSpeed() const override { return m_RunSpeed; }
    float WalkSpeed() const override { return m_WalkSpeed; }
    float JumpStrength() const override { return m_JumpStrength; }
    platform::Vector2 Speed() const override { return m_Speed; }
    const std::vector<std::string>& Actions() const override { return m_Actions; }
    std::string CurrentAction() const override;
    int CurrentActionIndex() const override { return m_CurrentActionIndex; }
    Utilities::GroundCheck* GroundCheck() const override { return m_GroundCheck.Get(); }
    platform::Rigidbody2D* Rigidbody2D() const override { return m_Rigidbody2D.Get(); }
    platform::Collider2D* Collider2D() const override { return m_Collider2D.Get(); }
    platform::Animator* Animator() const override { return m_Animator.Get(); }
    platform::ParticleSystem* RunParticleSystem() const override { return m_RunParticleSystem.Get(); }
    platform::ParticleSystem* JumpParticleSystem() const override { return m_JumpParticleSystem.Get(); }
    platform::ParticleSystem* WaterParticleSystem() const override { return m_WaterParticleSystem.Get(); }
    platform::ParticleSystem* BloodParticleSystem() const override { return m_BloodParticleSystem.Get(); }
    Tolvane::Skeleton* Skeleton() const override { return m_Skeleton.Get(); }
    bool IsDead() const override { return m_IsDead; }
    bool ClosingEye() const override { return m_ClosingEye; }
    bool Guard() const override { return m_Guard; }
    bool Block() const override { return m_Block; }
    platform::AudioSource* Audio() const override { return m_MainAudioSource.Get(); }
    float CurrentRunSpeed() const { return m_CurrentRunSpeed; }
    float CurrentSmoothVelocity() const { return m_CurrentSmoothVelocity; }
    int CurrentFootstepSoundIndex() const { return m_CurrentFootstepSoundIndex; }
    platform::Vector3 InitialPosition() const { return m_InitialPosition; }

    void Jump() override;
    using Character::Die;
    void Die() override { Die(false); }
    void EmitRunParticle() override;
    void Reset() override;
    virtual void PlayFootstepSound();

    void Describe(platform::Fields& fields) override;
    void Awake() override;
    /// Feeds the animation controller after every frame's updates, whatever the state of the run.
    void LateUpdate() override;

protected:
    explicit RunnerCharacter(const char* traceName) : Character(traceName) {}

    /// Steps 2 to 5 of both characters' every-frame work: the fall, the left end of the course, the
    /// measured speed and the smoothed run speed.
    void HoldAndMeasure();
    /// The reset handler's first steps, shared: back to the start, alive.
    void ReturnToStart();
    /// Turns the character to face `sign` (1 right, -1 left) by its x scale, writing only a change.
    void Face(float sign);
    platform::Routine CloseEye();

    float m_MaxRunSpeed = 8;
    float m_RunSmoothTime = 5;
    float m_RunSpeed = 5;
    float m_WalkSpeed = 1.75f;
    float m_JumpStrength = 10;
    std::vector<std::string> m_Actions;
    int m_CurrentActionIndex = 0;
    platform::Ref<platform::Rigidbody2D> m_Rigidbody2D;
    platform::Ref<platform::Collider2D> m_Collider2D;
    platform::Ref<platform::Animator> m_Animator;
    platform::Ref<Utilities::GroundCheck> m_GroundCheck;
    platform::Ref<platform::ParticleSystem> m_RunParticleSystem;
    platform::Ref<platform::ParticleSystem> m_JumpParticleSystem;
    platform::Ref<platform::ParticleSystem> m_WaterParticleSystem;
    platform::Ref<platform::ParticleSystem> m_BloodParticleSystem;
    platform::Ref<Tolvane::Skeleton> m_Skeleton;
    float m_RollForce = 10;
    platform::Ref<platform::AudioSource> m_MainAudioSource;
    platform::Ref<platform::AudioSource> m_FootstepAudioSource;
    platform::Ref<platform::AudioSource> m_JumpAndGroundedAudioSource;
    CharacterDeadEvent m_OnCharacterDead;
    bool m_IsDead = false;
    bool m_ClosingEye = false;
    bool m_Guard = false;
    bool m_Block = false;
    platform::Vector2 m_Speed;
    float m_CurrentRunSpeed = 0;
    float m_CurrentSmoothVelocity = 0;
    int m_CurrentFootstepSoundIndex = 0;
    platform::Vector3 m_InitialScale{1, 1, 1};
    platform::Vector3 m_InitialPosition;
    platform::Vector3 m_lastCheckPoint;
    // Named once; every frame then sets and reads them by index.
    platform::AnimatorParameterId m_speedParameter{"Speed"};
    platform::AnimatorParameterId m_velocityXParameter{"VelocityX"};
    platform::AnimatorParameterId m_velocityYParameter{"VelocityY"};
    platform::AnimatorParameterId m_isGroundedParameter{"IsGrounded"};
    platform::AnimatorParameterId m_isDeadParameter{"IsDead"};
    platform::AnimatorParameterId m_blockParameter{"Block"};
    platform::AnimatorParameterId m_guardParameter{"Guard"};
    platform::AnimatorParameterId m_jumpTrigger{"Jump"};
    platform::AnimatorParameterId m_rollTrigger{"Roll"};
    platform::InputName m_horizontalAxis{"Horizontal"};
    platform::InputName m_jumpButton{"Jump"};
    platform::InputName m_guardButton{"Guard"};
    platform::InputName m_fireButton{"Fire"};
    platform::InputName m_rollButton{"Roll"};

private:
    void GroundCheck_OnGrounded();
    void Skeleton_OnActiveChanged(bool active);
    virtual void GameManager_OnReset() = 0;
};

}  // namespace Tolvane::Characters
