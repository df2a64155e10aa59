// A coin that moves under physics, as spilled from a chest; it carries a second collider of its own.
#pragma once

#include "world/collectables/coin.hpp"

namespace platform {
class Rigidbody2D;
}

namespace Tolvane::Collectables {

class CoinRigidbody2D : public Coin {
public:
    platform::Rigidbody2D* Rigidbody2D() const { return m_Rigidbody2D.Get(); }
    platform::Collider2D* SecondCollider2D() const { return m_SecondCollider2D.Get(); }

    /// Switches the second collider off as well, then collects as any coin does.
    void Collect() override;

    void Describe(platform::Fields& fields) override;

protected:
    platform::Ref<platform::Rigidbody2D> m_Rigidbody2D;
    platform::Ref<platform::Collider2D> m_SecondCollider2D;
};

}  // namespace Tolvane::Collectables
