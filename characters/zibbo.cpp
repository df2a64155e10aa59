/*
 * Moves a character to the right without player input. While the game is started and running, each
 * update measures the body and then sets its horizontal velocity, until it passes the far limit
 * and deactivates its own object. The reset handler activates it again and puts it back at the
 * start.
 */
#include "characters/zibbo.hpp"

#include "game/game_manager.hpp"
#include "platform/core/game_object.hpp"
#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/rigidbody_2d.hpp"

namespace Tolvane::Characters {

void zibbo::Awake() {
    platform::Log("Zibbo active");
    RunnerCharacter::Awake();
}

void zibbo::Update() {
    const GameManager* game = GameManager::Singleton();
    if (!game || !game->gameStarted() || !game->gameRunning()) return;
    HoldAndMeasure();
    Move(platform::Input::GetAxis(m_horizontalAxis));
}

void zibbo::Move(float /*horizontalAxis*/) {
    if (m_IsDead) return;
    GameManager* game = GameManager::Singleton();
    if (game) game->setZibboIsMoving(true);
    // At the default run speed the trot is 5 * 0.75 = 3.75, too slow to start the build-up in
    // HoldAndMeasure; the sprint begins at 7.5 and does.
    const float pace = transform().Position().x > SPRINT_FROM_X ? 1.5f : 0.75f;
    const platform::Vector2 v = m_Rigidbody2D->Velocity();
    m_Rigidbody2D->SetVelocity({m_CurrentRunSpeed * pace, v.y});
    Face(1);
    if (transform().Position().x > LEAVE_AFTER_X) {
        if (game) game->setZibboIsMoving(false);
        gameObject().SetActive(false);
    }
}

void zibbo::Die(bool /*blood*/) {}

void zibbo::GameManager_OnReset() {
    gameObject().SetActive(true);
    ReturnToStart();
}

}  // namespace Tolvane::Characters
