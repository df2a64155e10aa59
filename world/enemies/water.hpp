// Water: drowns every character that falls in, with a splash below it.
#pragma once

#include "world/enemies/enemy.hpp"

namespace Tolvane::Enemies {

class Water final : public Enemy {
public:
    Water() : Enemy("Water.Kill") {}

    platform::Collider2D* Collider2D() const override { return m_Collider2D.Get(); }
    /// Kills without blood, leaves a copy of the target's splash 1 unit below it for the splash's
    /// duration, and plays the splash sound.
    void Kill(Characters::Character& target) override;

    void Describe(platform::Fields& fields) override;

private:
    void OnTriggerEnter2D(platform::Collider2D& other) override;

    platform::Ref<platform::Collider2D> m_Collider2D;
};

}  // namespace Tolvane::Enemies
