// Whether a query for characters near a watcher (an eye's circle, a follower's range box) could tell it
// anything new. A watcher keeps only which character its query named last, or that one was there; the
// few colliders the query could list are looked at first, and the query is made only when one of them
// carries a character the watcher does not know and may meet the shape.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/physics/layer_candidates.hpp"

namespace platform {
class Collider2D;
class Scene;
}

namespace Tolvane {
namespace Characters {
class Character;
}

namespace Utilities {

class CharactersNear {
public:
    /// Room for both characters and more, made once rather than when one first comes near.
    CharactersNear() {
        m_candidates.reserve(kExpected);
        m_others.reserve(kExpected);
    }

    /// False only when Physics2D::OverlapCircle(centre, radius, _, mask) surely lists no collider whose
    /// object carries a character other than `known` (with none known: no character at all). `scene`
    /// holds the watcher and the characters.
    bool MayShowOtherCircle(const platform::Scene& scene, platform::Vector2 centre, float radius, std::uint32_t mask,
                            const Characters::Character* known);
    /// The same for Physics2D::OverlapBox(centre, size, 0, _, mask).
    bool MayShowOtherBox(const platform::Scene& scene, platform::Vector2 centre, platform::Vector2 size,
                         std::uint32_t mask, const Characters::Character* known);

private:
    /// Whether a collider that may meet the shape carries a character other than `known`.
    template <class MayMeet>
    bool OtherCharacterMayMeet(const platform::Scene& scene, std::uint32_t mask, const Characters::Character* known,
                               MayMeet&& mayMeet);

    /// What the colliders carrying other characters were sorted out against. Which character a collider's
    /// object carries first changes only when a component is made (the scene's count moves) or that
    /// character is destroyed (it is the known one, or leaves one fewer other); which colliders are
    /// listed, only when the world's listing moves.
    struct Sorted {
        platform::LayerCandidates::Listing listing;
        std::uint64_t made = 0;
        std::uint32_t mask = 0;
        const Characters::Character* known = nullptr;
        bool operator==(const Sorted&) const = default;
    };

    static constexpr std::size_t kExpected = 4;
    bool m_sorted = false;
    bool m_walkable = false;  // the layers were few enough to walk
    Sorted m_sortedFor;
    std::vector<platform::Collider2D*> m_candidates;  // kept for its room
    std::vector<platform::Collider2D*> m_others;      // those carrying a character other than the known one
};

}  // namespace Utilities
}  // namespace Tolvane
