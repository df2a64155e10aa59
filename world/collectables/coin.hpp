// The coin pick-up and the event raised once for every coin collected.
#pragma once

#include "platform/core/event.hpp"
#include "platform/core/object.hpp"
#include "world/collectables/collectable.hpp"

namespace platform {
class ParticleSystem;
}

namespace Tolvane::Collectables {

class Coin : public Collectable {
public:
    using CoinCollectHandler = platform::Handler<Coin*>;
    /// Raised once per collected coin, before the coin's own effects.
    static inline platform::Event<Coin*> OnCoinCollected{"Coin.OnCoinCollected"};

    platform::SpriteRenderer* SpriteRenderer() const override { return m_SpriteRenderer.Get(); }
    platform::Collider2D* Collider2D() const override { return m_Collider2D.Get(); }
    platform::Animator* Animator() const override { return m_Animator.Get(); }
    bool UseTriggerEntry() const override { return m_UseTriggerEntry; }
    void SetUseTriggerEntry(bool useTriggerEntry) override { m_UseTriggerEntry = useTriggerEntry; }
    /// The sparkle; its duration is also how long the collected coin stays before it is removed.
    platform::ParticleSystem* ParticleSystem() const { return m_ParticleSystem.Get(); }
    /// Once collected a coin is never collected again, however many touches or calls follow.
    bool IsCollected() const { return m_IsCollected; }

    /// Announces the coin, then animates, sparkles, hides and sounds it and removes its object.
    void Collect() override;

    void Describe(platform::Fields& fields) override;

protected:
    platform::Ref<platform::ParticleSystem> m_ParticleSystem;
    platform::Ref<platform::SpriteRenderer> m_SpriteRenderer;
    platform::Ref<platform::Collider2D> m_Collider2D;
    platform::Ref<platform::Animator> m_Animator;
    bool m_UseTriggerEntry = true;

private:
    bool m_IsCollected = false;
};

}  // namespace Tolvane::Collectables
