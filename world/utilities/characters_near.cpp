#include "world/utilities/characters_near.hpp"

#include "characters/character.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/layer_candidates.hpp"

namespace Tolvane::Utilities {

template <class MayMeet>
bool CharactersNear::OtherCharacterMayMeet(std::uint32_t mask, const Characters::Character* known,
                                           MayMeet&& mayMeet) {
    // Too many to walk, or no world: only the query knows.
    if (!platform::LayerCandidates::OnLayers(mask, m_candidates)) return true;
    // The watcher takes a collider's character as the query finds it on the collider's own object. Where
    // each one is matters only for those that carry another character: most often none do.
    for (const platform::Collider2D* c : m_candidates) {
        const auto* character = c->gameObject().GetComponent<Characters::Character>();
        if (character && character != known && mayMeet(*c)) return true;
    }
    return false;
}

bool CharactersNear::MayShowOtherCircle(platform::Vector2 centre, float radius, std::uint32_t mask,
                                        const Characters::Character* known) {
    return OtherCharacterMayMeet(mask, known, [&](const platform::Collider2D& c) {
        return platform::LayerCandidates::MayMeetCircle(c, centre, radius);
    });
}

bool CharactersNear::MayShowOtherBox(platform::Vector2 centre, platform::Vector2 size, std::uint32_t mask,
                                     const Characters::Character* known) {
    return OtherCharacterMayMeet(mask, known, [&](const platform::Collider2D& c) {
        return platform::LayerCandidates::MayMeetBox(c, centre, size);
    });
}

}  // namespace Tolvane::Utilities
