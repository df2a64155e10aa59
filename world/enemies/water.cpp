/*
 * Kills a character when its collider enters the water's trigger, then leaves a short-lived splash
 * and plays a sound. The splash belongs to the target, while the sound is placed at the water's
 * own position.
 */
#include "world/enemies/water.hpp"

#include "audio/audio_manager.hpp"
#include "characters/character.hpp"
#include "platform/core/scene.hpp"
#include "platform/particles/particle_system.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/reflect/fields.hpp"
#include "platform/reflect/instantiate.hpp"

namespace Tolvane::Enemies {

void Water::Describe(platform::Fields& f) {
    Enemy::Describe(f);
    f.Field("m_Collider2D", m_Collider2D);
}

void Water::OnTriggerEnter2D(platform::Collider2D& other) {
    // There is no dead check here, so a dead character found by FindVictim goes through Kill too,
    // splash and sound included.
    if (Characters::Character* victim = FindVictim(&other)) Kill(*victim);
}

void Water::Kill(Characters::Character& target) {
    TraceKill(target);
    target.Die();
    // A character authored without a splash drowns all the same, only without the splash.
    if (const platform::ParticleSystem* splash = target.WaterParticleSystem()) {
        const platform::Vector3 p = target.transform().Position();
        // Only the copy is destroyed after its duration; the target keeps its own splash for the
        // next time.
        if (platform::ParticleSystem* copy = platform::Instantiate(*splash, {p.x, p.y - 1, p.z}, 0))
            platform::Destroy(&copy->gameObject(), copy->Duration());
    }
    if (AudioManager* audio = AudioManager::Singleton()) audio->PlayWaterSplashSound(transform().Position());
}

}  // namespace Tolvane::Enemies
