/*
 * Turns each coin-collected event into the "Collect" trigger on this picture. The sparkle is
 * separate: it starts when PlayParticleSystem is called through its operation, not from the event
 * handler.
 */
#include "ui/ui_coin_image.hpp"

#include "platform/particles/particle_system.hpp"
#include "platform/reflect/fields.hpp"
#include "ui/collect_trigger.hpp"
#include "world/collectables/coin.hpp"

namespace Tolvane::UI {

void UICoinImage::Awake() {
    Collectables::Coin::OnCoinCollected.Subscribe({this, &UICoinImage::Coin_OnCoinCollected});
    UiImage::Awake();
}

void UICoinImage::PlayParticleSystem() {
    if (platform::ParticleSystem* particles = m_ParticleSystem.Get()) particles->Play();
}

// Which coin was taken does not matter, so the argument is left unused.
void UICoinImage::Coin_OnCoinCollected(Collectables::Coin* /*coin*/) { SetCollectTrigger(*this); }

void UICoinImage::Describe(platform::Fields& fields) {
    UiImage::Describe(fields);
    fields.Field("m_ParticleSystem", m_ParticleSystem);
    fields.Operation("PlayParticleSystem", &UICoinImage::PlayParticleSystem);
}

}  // namespace Tolvane::UI
