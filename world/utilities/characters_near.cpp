#include "world/utilities/characters_near.hpp"

#include "characters/character.hpp"
#include "platform/core/scene.hpp"
#include "platform/physics/collider_2d.hpp"

namespace Tolvane::Utilities {

template <class MayMeet>
bool CharactersNear::OtherCharacterMayMeet(const platform::Scene& scene, std::uint32_t mask,
                                           const Characters::Character* known, MayMeet&& mayMeet) {
    const Sorted now{platform::LayerCandidates::CurrentListing(), scene.MadeCount(), mask, known};
    if (now.listing.world == 0) return true;  // no world: only the query knows what it makes of that
    if (!m_sorted || !(now == m_sortedFor)) {
        m_sorted = true;
        m_sortedFor = now;
        m_others.clear();
        m_walkable = platform::LayerCandidates::OnLayers(mask, m_candidates);
        // The watcher takes a collider's character as the query finds it on the collider's own object.
        for (platform::Collider2D* c : m_candidates) {
            const auto* character = c->gameObject().GetComponent<Characters::Character>();
            if (character && character != known) m_others.push_back(c);
        }
    }
    if (!m_walkable) return true;  // too many to walk: only the query knows
    // Where they are changes with every step: asked each time, of those that matter alone.
    for (const platform::Collider2D* c : m_others)
        if (mayMeet(*c)) return true;
    return false;
}

bool CharactersNear::MayShowOtherCircle(const platform::Scene& scene, platform::Vector2 centre, float radius,
                                        std::uint32_t mask, const Characters::Character* known) {
    return OtherCharacterMayMeet(scene, mask, known, [&](const platform::Collider2D& c) {
        return platform::LayerCandidates::MayMeetCircle(c, centre, radius);
    });
}

bool CharactersNear::MayShowOtherBox(const platform::Scene& scene, platform::Vector2 centre, platform::Vector2 size,
                                     std::uint32_t mask, const Characters::Character* known) {
    return OtherCharacterMayMeet(scene, mask, known, [&](const platform::Collider2D& c) {
        return platform::LayerCandidates::MayMeetBox(c, centre, size);
    });
}

}  // namespace Tolvane::Utilities
