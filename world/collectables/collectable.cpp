/*
 * Turns physics contacts into pick-ups. Both handlers look for a character on the touching object,
 * and UseTriggerEntry decides which of the two may act, so one setting never answers both kinds of
 * contact. TouchedBy simply collects unless a subclass overrides it.
 */
#include "world/collectables/collectable.hpp"

#include "characters/character.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/collision_2d.hpp"

namespace Tolvane::Collectables {

namespace {
Characters::Character* CharacterOn(platform::GameObject* object) {
    return object ? object->GetComponent<Characters::Character>() : nullptr;
}
}  // namespace

void Collectable::OnTriggerEnter2D(platform::Collider2D& other) {
    Characters::Character* character = CharacterOn(&other.gameObject());
    if (UseTriggerEntry() && character) TouchedBy(*character);
}

void Collectable::OnCollisionEnter2D(const platform::Collision2D& collision) {
    Characters::Character* character = CharacterOn(collision.gameObject());
    if (!UseTriggerEntry() && character) TouchedBy(*character);
}

void Collectable::TouchedBy(Characters::Character& /*character*/) { Collect(); }

}  // namespace Tolvane::Collectables
