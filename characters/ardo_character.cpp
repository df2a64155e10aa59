/*
 * Turns player input into motion, actions and death for the runner. Update polls the input only
 * during an active run, and Die hands the body to the skeleton, after which Move does nothing. A
 * game reset first returns the character to its start and revives it a moment later.
 */
#include "characters/ardo_character.hpp"

#include "camera/camera_controller.hpp"
#include "characters/skeleton.hpp"
#include "game/game_manager.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/scene.hpp"
#include "platform/input/input.hpp"
#include "platform/particles/particle_system.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/reflect/instantiate.hpp"

namespace Tolvane::Characters {

void ArdoCharacter::Update() {
    const GameManager* game = GameManager::Singleton();
    if (!game || !game->gameStarted() || !game->gameRunning() || game->isZibboIsMoving()) return;
    HoldAndMeasure();
    Move(platform::Input::GetAxis(m_horizontalAxis));
    if (platform::Input::GetButtonDown(m_jumpButton)) Jump();
    // Die leaves the eye to this check, so closing starts in an Update that passes the run test
    // above.
    if (m_IsDead && !m_ClosingEye) StartRoutine(CloseEye());
    if (platform::Input::GetButtonDown(m_guardButton)) m_Guard = !m_Guard;
    if (m_Guard && platform::Input::GetButtonDown(m_fireButton) && !m_Actions.empty()) {
        m_Animator->SetTrigger(m_Actions[static_cast<std::size_t>(m_CurrentActionIndex)]);
        // Steps through the actions in a circle: with three of them the index goes 0, 1, 2, 0.
        m_CurrentActionIndex =
            m_CurrentActionIndex < static_cast<int>(m_Actions.size()) - 1 ? m_CurrentActionIndex + 1 : 0;
    }
    if (platform::Input::GetButtonDown(m_rollButton)) {
        const float facing = transform().LocalScale().x;
        const float f = facing > 0 ? m_RollForce : (facing < 0 ? -m_RollForce : 0.0f);
        m_Rigidbody2D->AddForce({f, 0});
    }
}

void ArdoCharacter::Move(float horizontalAxis) {
    if (m_IsDead) return;
    const platform::Vector2 v = m_Rigidbody2D->Velocity();
    // Keeps the vertical velocity, so running does not cancel a jump or fall.
    m_Rigidbody2D->SetVelocity({m_CurrentRunSpeed * horizontalAxis, v.y});
    if (horizontalAxis != 0) Face(horizontalAxis > 0 ? 1.0f : -1.0f);
}

void ArdoCharacter::Die(bool blood) {
    if (m_IsDead) return;
    // Raised before m_IsDead is set and the skeleton takes over, so listeners run while the flag
    // is still false.
    m_OnDead.Raise();
    m_IsDead = true;
    m_Skeleton->SetActive(true, m_Rigidbody2D->Velocity());
    if (blood) {
        platform::ParticleSystem* burst = platform::Instantiate(*m_BloodParticleSystem, transform().Position(), 0);
        // The copy is destroyed after its own duration, so bursts do not pile up over repeated
        // deaths.
        if (burst) platform::Destroy(&burst->gameObject(), burst->Duration());
    }
    m_OnCharacterDead.Raise();
    if (auto* camera = Utilities::CameraController::Singleton()) camera->setFastMove(true);
}

void ArdoCharacter::GameManager_OnReset() {
    ReturnToStart();
    StartRoutine(tworeset());
}

platform::Routine ArdoCharacter::tworeset() {
    // The delay lets ReturnToStart act first; Reset then revives the character where it stands.
    co_await platform::WaitForSeconds(0.1f);
    Reset();
}

}  // namespace Tolvane::Characters
