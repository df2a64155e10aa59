#include "world/utilities/characters_near.hpp"

#include "characters/character.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/layer_candidates.hpp"

namespace Tolvane::Utilities {

bool CharactersNear::MayShowOtherCircle(platform::Vector2 centre, float radius, std::uint32_t mask,
                                        const Characters::Character* known) {
    return OthersAmongCandidates(platform::LayerCandidates::NearCircle(centre, radius, mask, m_candidates), known);
}

bool CharactersNear::MayShowOtherBox(platform::Vector2 centre, platform::Vector2 size, std::uint32_t mask,
                                     const Characters::Character* known) {
    return OthersAmongCandidates(platform::LayerCandidates::NearBox(centre, size, mask, m_candidates), known);
}

bool CharactersNear::OthersAmongCandidates(bool walked, const Characters::Character* known) const {
    if (!walked) return true;  // too many to walk, or no world: only the query knows
    // The watcher takes a collider's character as the query finds it on the collider's own object.
    for (const platform::Collider2D* c : m_candidates) {
        const auto* character = c->gameObject().GetComponent<Characters::Character>();
        if (character && character != known) return true;
    }
    return false;
}

}  // namespace Tolvane::Utilities
