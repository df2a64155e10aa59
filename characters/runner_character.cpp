/*
 * Gives two kinds of character their common movement, effects and ragdoll handling. A derived
 * class calls HoldAndMeasure from its own update and turns the resulting m_CurrentRunSpeed into
 * velocity; LateUpdate then passes the measured speed and the state flags to the animator. Awake
 * subscribes to the ground check, the skeleton and the game's reset, so landings, ragdoll switches
 * and resets arrive as events. Reset must leave the same flags as Awake.
 */
#include "characters/runner_character.hpp"

#include <cmath>

#include "audio/audio_manager.hpp"
#include "characters/ground_check.hpp"
#include "characters/skeleton.hpp"
#include "game/game_manager.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/time.hpp"
#include "platform/particles/particle_system.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/reflect/fields.hpp"

namespace Tolvane::Characters {

std::string RunnerCharacter::CurrentAction() const {
    // A negative index turns into a huge unsigned number here, which is why the signed value is
    // tested as well. An empty list or an index past its end gives an empty string.
    const auto i = static_cast<std::size_t>(m_CurrentActionIndex);
    return m_CurrentActionIndex >= 0 && i < m_Actions.size() ? m_Actions[i] : std::string();
}

void RunnerCharacter::Describe(platform::Fields& f) {
    Character::Describe(f);
    f.Field("m_MaxRunSpeed", m_MaxRunSpeed);
    f.Field("m_RunSmoothTime", m_RunSmoothTime);
    f.Field("m_RunSpeed", m_RunSpeed);
    f.Field("m_WalkSpeed", m_WalkSpeed);
    f.Field("m_JumpStrength", m_JumpStrength);
    f.Field("m_Actions", m_Actions);
    f.Field("m_CurrentActionIndex", m_CurrentActionIndex);
    f.Field("m_Rigidbody2D", m_Rigidbody2D, platform::Required);
    f.Field("m_Collider2D", m_Collider2D, platform::Required);
    f.Field("m_Animator", m_Animator, platform::Required);
    f.Field("m_GroundCheck", m_GroundCheck, platform::Required);
    f.Field("m_RunParticleSystem", m_RunParticleSystem, platform::Required);
    f.Field("m_JumpParticleSystem", m_JumpParticleSystem, platform::Required);
    f.Field("m_WaterParticleSystem", m_WaterParticleSystem);
    f.Field("m_BloodParticleSystem", m_BloodParticleSystem, platform::Required);
    f.Field("m_Skeleton", m_Skeleton, platform::Required);
    f.Field("m_RollForce", m_RollForce);
    f.Field("m_MainAudioSource", m_MainAudioSource);
    f.Field("m_FootstepAudioSource", m_FootstepAudioSource, platform::Required);
    f.Field("m_JumpAndGroundedAudioSource", m_JumpAndGroundedAudioSource, platform::Required);
    f.Field("m_OnCharacterDead", m_OnCharacterDead);
    f.Operation("PlayFootstepSound", &RunnerCharacter::PlayFootstepSound);
}

void RunnerCharacter::Awake() {
    m_InitialPosition = transform().Position();
    m_InitialScale = transform().LocalScale();
    m_GroundCheck->OnGrounded.Subscribe({this, &RunnerCharacter::GroundCheck_OnGrounded});
    m_Skeleton->OnActiveChanged.Subscribe({this, &RunnerCharacter::Skeleton_OnActiveChanged});
    m_CurrentFootstepSoundIndex = 0;
    m_IsDead = false;
    m_ClosingEye = false;
    m_Guard = false;
    m_Block = false;
    GameManager::OnReset.Subscribe({this, &RunnerCharacter::GameManager_OnReset});
}

void RunnerCharacter::HoldAndMeasure() {
    platform::Vector3 position = transform().Position();
    // Runs again on each call while y stays below 0, so an override of Die(bool) has to bear being
    // called repeatedly.
    if (position.y < 0) Die();
    // Uses the position read before Die and flattens z as well: (-0.4, 3, 1) becomes (0.1, 3, 0).
    if (position.x < 0.1f) transform().SetPosition({0.1f, position.y, 0});
    const platform::Vector2 velocity = m_Rigidbody2D->Velocity();
    m_Speed = {std::fabs(velocity.x), std::fabs(velocity.y)};
    m_CurrentRunSpeed = m_RunSpeed;
    // With the default fields, anything slower than 5 runs at exactly 5, and from 5 upwards the
    // speed eases towards 8. The easing starts from the measured speed, not from last frame's
    // target, so a character stopped by a wall falls back to 5 and has to build up again.
    if (m_Speed.x >= m_RunSpeed) {
        m_CurrentRunSpeed = platform::Mathf::SmoothDamp(m_Speed.x, m_MaxRunSpeed, m_CurrentSmoothVelocity,
                                                        m_RunSmoothTime, platform::Time::DeltaTime());
    }
}

void RunnerCharacter::Jump() {
    if (m_IsDead || !m_GroundCheck->IsGrounded()) return;
    m_lastCheckPoint = transform().Position();
    const platform::Vector2 v = m_Rigidbody2D->Velocity();
    // The vertical speed is replaced, not added to, so a body still sinking at -2 leaves the
    // ground at the full m_JumpStrength.
    m_Rigidbody2D->SetVelocity({v.x, m_JumpStrength});
    m_Animator->ResetTrigger(m_jumpTrigger);
    m_Animator->SetTrigger(m_jumpTrigger);
    m_JumpParticleSystem->Play();
    if (AudioManager* audio = AudioManager::Singleton()) audio->PlayJumpSound(m_JumpAndGroundedAudioSource.Get());
}

void RunnerCharacter::EmitRunParticle() {
    if (!m_IsDead) m_RunParticleSystem->Emit(1);
}

void RunnerCharacter::PlayFootstepSound() {
    if (!m_GroundCheck->IsGrounded()) return;
    if (AudioManager* audio = AudioManager::Singleton())
        audio->PlayFootstepSound(m_FootstepAudioSource.Get(), m_CurrentFootstepSoundIndex);
}

void RunnerCharacter::GroundCheck_OnGrounded() {
    if (m_IsDead) return;
    m_JumpParticleSystem->Play();
    if (AudioManager* audio = AudioManager::Singleton()) audio->PlayGroundedSound(m_JumpAndGroundedAudioSource.Get());
}

// Hands the character over between its own body and the ragdoll: while the skeleton is active, the
// animator, collider and rigidbody are all off, so they don't work against the loose parts.
void RunnerCharacter::Skeleton_OnActiveChanged(bool active) {
    m_Animator->SetEnabled(!active);
    m_Collider2D->SetEnabled(!active);
    m_Rigidbody2D->SetSimulated(!active);
}

void RunnerCharacter::Reset() {
    m_CurrentFootstepSoundIndex = 0;
    m_IsDead = false;
    m_ClosingEye = false;
    m_Guard = false;
    m_Block = false;
    transform().SetLocalScale(m_InitialScale);
    m_Rigidbody2D->SetVelocity({0, 0});
    // A skeleton that is already off ignores this call. Otherwise its event comes back through
    // Skeleton_OnActiveChanged and turns the animator, collider and body on again. The velocity is
    // zeroed first because it is handed on here.
    m_Skeleton->SetActive(false, m_Rigidbody2D->Velocity());
}

void RunnerCharacter::ReturnToStart() {
    transform().SetPosition(m_InitialPosition);
    Reset();
}

void RunnerCharacter::Face(float sign) {
    // A write moves the body in the next physics step, so an unchanged facing is left alone.
    const platform::Vector3 s = transform().LocalScale();
    if (s.x != sign) transform().SetLocalScale({sign, s.y, s.z});
}

// Waits 0.6 s, then lowers both eyes' y scale by 0.1 every 0.05 s; from a scale of 1 that takes
// about half a second. m_ClosingEye stays true afterwards, until Reset clears it.
platform::Routine RunnerCharacter::CloseEye() {
    m_ClosingEye = true;
    co_await platform::WaitForSeconds(0.6f);
    // These references are kept across the waits below, so both eye objects must outlive the
    // routine.
    platform::Transform& right = m_Skeleton->RightEye()->transform();
    platform::Transform& left = m_Skeleton->LeftEye()->transform();
    // The right eye decides how long the loop lasts. The left has its own test, so a smaller one
    // stops near zero instead of growing upside down.
    while (right.LocalScale().y > 0) {
        platform::Vector3 r = right.LocalScale();
        r.y -= 0.1f;
        right.SetLocalScale(r);
        if (platform::Vector3 l = left.LocalScale(); l.y > 0) {
            l.y -= 0.1f;
            left.SetLocalScale(l);
        }
        co_await platform::WaitForSeconds(0.05f);
    }
}

void RunnerCharacter::LateUpdate() {
    const platform::Vector2 velocity = m_Rigidbody2D->Velocity();
    platform::Animator& animator = *m_Animator;
    // m_Speed dates from the last HoldAndMeasure, before any move of this frame, and keeps its
    // value while that isn't called. The two velocity parameters are read from the body now; y
    // keeps its sign, so rising and falling can be told apart.
    animator.SetFloat(m_speedParameter, m_Speed.x);
    animator.SetFloat(m_velocityXParameter, std::fabs(velocity.x));
    animator.SetFloat(m_velocityYParameter, velocity.y);
    animator.SetBool(m_isGroundedParameter, m_GroundCheck->IsGrounded());
    animator.SetBool(m_isDeadParameter, m_IsDead);
    animator.SetBool(m_blockParameter, m_Block);
    animator.SetBool(m_guardParameter, m_Guard);
    if (platform::Input::GetButtonDown(m_rollButton)) animator.SetTrigger(m_rollTrigger);
}

}  // namespace Tolvane::Characters
