#include "world/collectables/chest.hpp"

#include <algorithm>

#include "audio/audio_manager.hpp"
#include "characters/character.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/random.hpp"
#include "platform/particles/particle_system.hpp"
#include "platform/physics/physics_2d.hpp"
#include "platform/reflect/fields.hpp"
#include "platform/reflect/instantiate.hpp"
#include "platform/render/sprite.hpp"
#include "world/collectables/coin_rigidbody_2d.hpp"

namespace Tolvane::Collectables {

void Chest::Describe(platform::Fields& f) {
    Component::Describe(f);
    f.Field("m_Animator", m_Animator, platform::Required);
    f.Field("m_Collider2D", m_Collider2D, platform::Required);
    f.Field("m_SpriteRenderer", m_SpriteRenderer, platform::Required);
    f.Field("m_UseTriggerEntry", m_UseTriggerEntry);
    f.Field("m_MinimumCoins", m_MinimumCoins);
    f.Field("m_MaximumCoins", m_MaximumCoins);
    f.Field("m_CoinRigidbody2D", m_CoinRigidbody2D, platform::Required);
    f.Field("m_SpawnPoint", m_SpawnPoint, platform::Required);
    f.Field("m_ParticleSystem", m_ParticleSystem, platform::Required);
    f.Field("m_RandomForceYMinimum", m_RandomForceYMinimum);
    f.Field("m_RandomForceYMaximum", m_RandomForceYMaximum);
    f.Field("m_RandomForceXMinimum", m_RandomForceXMinimum);
    f.Field("m_RandomForceXMaximum", m_RandomForceXMaximum);
    f.Operation("Collect", &Chest::Collect);
    f.Operation("OnChestOpened", &Chest::OnChestOpened);
}

// The coins are made in the frame the lid opens; their memory is held now, as the chest's piece is placed.
void Chest::Awake() {
    if (const Collectables::CoinRigidbody2D* coin = m_CoinRigidbody2D.Get())
        platform::PrepareCopies(coin->gameObject(), std::max(m_MinimumCoins, m_MaximumCoins));
}

void Chest::TouchedBy(Characters::Character& character) {
    m_CurrentCharacter = &character;
    Collect();
}

void Chest::Collect() {
    if (auto* animator = m_Animator.Get()) animator->SetBool(OPEN_PARAMETER, true);
}

void Chest::OnChestOpened() {
    if (auto* audio = AudioManager::Singleton()) audio->PlayChestSound(transform().Position());
    if (auto* burst = m_ParticleSystem.Get()) burst->Play();
    const int count = platform::Random::Range(m_MinimumCoins, m_MaximumCoins);
    OnOpen.Raise(count);

    const Collectables::CoinRigidbody2D* original = m_CoinRigidbody2D.Get();
    const platform::Transform* spawnPoint = m_SpawnPoint.Get();
    if (!original || !spawnPoint) return;
    const platform::Vector3 at = spawnPoint->Position();
    for (int i = 0; i < count; ++i) {
        Collectables::CoinRigidbody2D* coin = platform::Instantiate(*original, at, 0.0f, &transform());
        // The horizontal impulse is drawn first.
        const float x = platform::Random::Range(m_RandomForceXMinimum, m_RandomForceXMaximum);
        const float y = platform::Random::Range(m_RandomForceYMinimum, m_RandomForceYMaximum);
        if (auto* body = coin->Rigidbody2D()) body->AddImpulse({x, y});
        // Opened by an animation alone, or by a character since gone: nobody to keep the coins from.
        Characters::Character* opener = m_CurrentCharacter.Get();
        platform::Collider2D* openerCollider = opener ? opener->Collider2D() : nullptr;
        if (openerCollider && coin->Collider2D())
            StartRoutine(IgnoreAndEnableCollision(openerCollider, coin->Collider2D()));
    }
}

platform::Routine Chest::IgnoreAndEnableCollision(platform::Collider2D* collider2D1, platform::Collider2D* collider2D2) {
    // Either may be gone by the end of the wait (a coin collected by another character and removed);
    // the physics forgets a destroyed collider's ignored pairs itself.
    const platform::Ref<platform::Collider2D> first = collider2D1;
    const platform::Ref<platform::Collider2D> second = collider2D2;
    if (!first || !second) co_return;
    platform::Physics2D::IgnoreCollision(*first, *second, true);
    co_await platform::WaitForSeconds(IGNORE_COLLISION_TIME);
    if (first && second) platform::Physics2D::IgnoreCollision(*first, *second, false);
}

}  // namespace Tolvane::Collectables
