/*
 * Answers two questions about a touching collider, with null counting as no match.
 */
#include "world/enemies/enemy.hpp"

#include "characters/character.hpp"
#include "platform/physics/collider_2d.hpp"

namespace Tolvane::Enemies {

Characters::Character* Enemy::FindVictim(const platform::Collider2D* other) {
    return other ? other->gameObject().GetComponent<Characters::Character>() : nullptr;
}

// Goes by the tag alone, whether or not FindVictim would find a character.
bool Enemy::IsPlayer(const platform::Collider2D* other) {
    return other && other->gameObject().CompareTag("Player");
}

}  // namespace Tolvane::Enemies
