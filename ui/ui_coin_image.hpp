// The coin picture beside the count: plays "Collect" for every coin taken, and can start its sparkle.
#pragma once

#include "platform/core/object.hpp"
#include "platform/ui/ui_image.hpp"

namespace platform {
class ParticleSystem;
}
namespace Tolvane::Collectables {
class Coin;
}

namespace Tolvane::UI {

class UICoinImage : public platform::UiImage {
public:
    platform::ParticleSystem* ParticleSystem() const { return m_ParticleSystem.Get(); }
    /// Starts the sparkle; for the "Collect" animation's events. Without an emitter, nothing.
    virtual void PlayParticleSystem();

    void Awake() override;
    void Describe(platform::Fields& fields) override;

private:
    void Coin_OnCoinCollected(Collectables::Coin* coin);

    platform::Ref<platform::ParticleSystem> m_ParticleSystem;
};

}  // namespace Tolvane::UI
