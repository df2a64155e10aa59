#include "game/auto_player.hpp"

#include <algorithm>
#include <cmath>

#include "characters/character.hpp"
#include "characters/ground_check.hpp"
#include "game/game_manager.hpp"
#include "platform/core/layers.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/physics_2d.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/reflect/fields.hpp"

namespace Tolvane {

void AutoPlayer::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_LookAhead", m_LookAhead);
    f.Field("m_Depth", m_Depth);
}

void AutoPlayer::Update() {
    // A press lasts one frame: the runner reads "went down this frame".
    if (m_Pressed) {
        platform::Input::ReleaseVirtualButton("Jump");
        m_Pressed = false;
        return;
    }
    GameManager* game = GameManager::Singleton();
    Characters::Character* runner = game ? game->MainCharacter() : nullptr;
    if (!runner || runner->IsDead() || !runner->GroundCheck() || !runner->GroundCheck()->IsGrounded()) return;
    const platform::Bounds2D box = runner->Collider2D()->Bounds();
    const float speed = std::max(runner->RunSpeed(), std::fabs(runner->Rigidbody2D()->Velocity().x));
    const platform::Vector2 ahead{box.max.x + speed * m_LookAhead, box.min.y + 0.1f};
    const std::uint32_t ground = platform::Layers::GetMask({Utilities::GroundCheck::GROUND_LAYER_NAME});
    const platform::RaycastHit2D hit = platform::Physics2D::Raycast(ahead, platform::Vector2::Down(), m_Depth, ground);
    if (!hit) {
        platform::Input::PressVirtualButton("Jump");
        m_Pressed = true;
    }
}

}  // namespace Tolvane
