// Whether a query for characters near a watcher (an eye's circle, a follower's range box) could tell it
// anything new. A watcher keeps only which character its query named last, or that one was there; the
// few colliders the query could list are looked at first, and the query is made only when one of them
// carries a character the watcher does not know.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/math.hpp"

namespace platform {
class Collider2D;
}

namespace Tolvane {
namespace Characters {
class Character;
}

namespace Utilities {

class CharactersNear {
public:
    /// Room for both characters and more, made once rather than when one first comes near.
    CharactersNear() { m_candidates.reserve(kExpected); }

    /// False only when Physics2D::OverlapCircle(centre, radius, _, mask) surely lists no collider whose
    /// object carries a character other than `known` (with none known: no character at all).
    bool MayShowOtherCircle(platform::Vector2 centre, float radius, std::uint32_t mask,
                            const Characters::Character* known);
    /// The same for Physics2D::OverlapBox(centre, size, 0, _, mask).
    bool MayShowOtherBox(platform::Vector2 centre, platform::Vector2 size, std::uint32_t mask,
                         const Characters::Character* known);

private:
    /// Whether a collider that may meet the shape carries a character other than `known`.
    template <class MayMeet>
    bool OtherCharacterMayMeet(std::uint32_t mask, const Characters::Character* known, MayMeet&& mayMeet);

    static constexpr std::size_t kExpected = 4;
    std::vector<platform::Collider2D*> m_candidates;  // read at once, kept for its room
};

}  // namespace Utilities
}  // namespace Tolvane
