#include "world/collectables/coin.hpp"

#include "audio/audio_manager.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/scene.hpp"
#include "platform/particles/particle_system.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/reflect/fields.hpp"
#include "platform/render/sprite.hpp"

namespace Tolvane::Collectables {

void Coin::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_ParticleSystem", m_ParticleSystem, platform::Required);
    f.Field("m_SpriteRenderer", m_SpriteRenderer, platform::Required);
    f.Field("m_Collider2D", m_Collider2D, platform::Required);
    f.Field("m_Animator", m_Animator, platform::Required);
    f.Field("m_UseTriggerEntry", m_UseTriggerEntry);
    f.Operation("Collect", &Coin::Collect);
}

void Coin::Collect() {
    // Two of a character's colliders can enter in the same physics step, and both messages arrive
    // after it: without this a coin would be counted twice.
    if (m_IsCollected) return;
    m_IsCollected = true;

    // Raised even without subscribers, so that the trace shows every coin; nobody is called then.
    OnCoinCollected.Raise(this);
    if (auto* animator = m_Animator.Get()) animator->SetTrigger(COLLECT_TRIGGER);
    auto* sparkle = m_ParticleSystem.Get();
    if (sparkle) sparkle->Play();
    if (auto* sprite = m_SpriteRenderer.Get()) sprite->SetEnabled(false);
    if (auto* collider = m_Collider2D.Get()) collider->SetEnabled(false);
    platform::Destroy(&gameObject(), sparkle ? sparkle->Duration() : 0.0f);
    if (auto* audio = AudioManager::Singleton()) audio->PlayCoinSound(transform().Position());
}

}  // namespace Tolvane::Collectables
