/*
 * Extends a coin's collection and field list to a second collider and a rigid body.
 */
#include "world/collectables/coin_rigidbody_2d.hpp"

#include "platform/physics/collider_2d.hpp"
#include "platform/physics/rigidbody_2d.hpp"

namespace Tolvane::Collectables {

void CoinRigidbody2D::Describe(platform::Fields& f) {
    Coin::Describe(f);
    f.Field("m_Rigidbody2D", m_Rigidbody2D, platform::Required);
    f.Field("m_SecondCollider2D", m_SecondCollider2D, platform::Required);
}

void CoinRigidbody2D::Collect() {
    // Checked before the base call, which sets the flag; a repeated call ends here.
    if (IsCollected()) return;
    if (auto* second = m_SecondCollider2D.Get()) second->SetEnabled(false);
    Coin::Collect();
}

}  // namespace Tolvane::Collectables
