#include "world/enemies/mace.hpp"

#include "audio/audio_manager.hpp"
#include "characters/character.hpp"
#include "game/game_manager.hpp"
#include "platform/anim/animator.hpp"
#include "platform/core/scene.hpp"
#include "platform/particles/particle_system.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/collision_2d.hpp"
#include "platform/reflect/fields.hpp"
#include "platform/reflect/instantiate.hpp"
#include "world/paths/path_follower.hpp"

namespace Tolvane::Enemies {

void Mace::Describe(platform::Fields& f) {
    Enemy::Describe(f);
    f.Field("m_Collider2D", m_Collider2D);
    f.Field("m_Animator", m_Animator, platform::Required);
    f.Field("m_PathFollower", m_PathFollower, platform::Required);
    f.Field("m_MaulSpeed", m_MaulSpeed);
    f.Field("m_MaulScale", m_MaulScale);
    f.Field("m_ParticleSystem", m_ParticleSystem, platform::Required);
}

// Slam dust may rise a few times while the last still settles; its room is made with the mace.
constexpr int kDustCopiesPrepared = 3;

void Mace::Awake() {
    GameManager::OnReset.Subscribe({this, &Mace::Reset});
    if (const platform::ParticleSystem* dust = m_ParticleSystem.Get())
        platform::PrepareCopies(dust->gameObject(), kDustCopiesPrepared);
}

void Mace::OnDestroy() { GameManager::OnReset.Unsubscribe({this, &Mace::Reset}); }

void Mace::Reset() {
    m_Animator->SetTrigger("Reset");
    m_PathFollower->SetStopped(false);
}

// The physics hands the mace normals that point from what it touches towards the mace, and the
// follower's velocity points against the mace's motion. So a mace dropping onto something below it
// (normal up, velocity up) mauls, and so does one rising into something above it. Sideways the pairs
// read the other way round: a mace moving right mauls what touches its left side, one moving left what
// touches its right. A mace standing still mauls whatever touches it from above or from its left.
bool Mace::IsMaul(platform::Vector2 n) const {
    const Utilities::PathFollower& follower = *m_PathFollower;
    return (n.y >= 0.8f && n.y <= 1 && follower.Velocity().y > m_MaulSpeed) ||
           (n.y >= -1 && n.y <= -0.8f && follower.Velocity().y < m_MaulSpeed) ||
           (n.x >= 0.8f && n.x <= 1 && follower.Velocity().x < m_MaulSpeed) ||
           (n.x >= -1 && n.x <= -0.8f && follower.Velocity().x > m_MaulSpeed);
}

void Mace::OnCollisionEnter2D(const platform::Collision2D& collision) {
    const auto contacts = collision.Contacts();
    const platform::Vector2 p = contacts.empty() ? transform().Position().XY() : contacts.front().point;
    Characters::Character* victim = FindVictim(collision.collider());
    bool maul = false;
    for (const platform::ContactPoint2D& contact : contacts) {
        maul = IsMaul(contact.normal);
        if (maul) break;
    }
    if (maul && !victim && !IsPlayer(collision.collider())) Slam({p.x, p.y, 0});
    if (!victim || victim->IsDead()) return;
    if (maul) {
        Slam({p.x, p.y, 0});
        const platform::Vector3 s = victim->transform().LocalScale();
        victim->transform().SetLocalScale({s.x, m_MaulScale, s.z});
    }
    Kill(*victim);
}

void Mace::Slam(platform::Vector3 position) {
    m_Slammed.Raise(position.x, position.y);
    if (AudioManager* audio = AudioManager::Singleton()) audio->PlayMaceSlamSound(transform().Position());
    const platform::ParticleSystem& dust = *m_ParticleSystem;
    if (platform::ParticleSystem* copy = platform::Instantiate(dust, position, dust.transform().Rotation()))
        platform::Destroy(&copy->gameObject(), copy->Duration());
}

void Mace::Kill(Characters::Character& target) {
    TraceKill(target);
    m_PathFollower->SetStopped(true);
    target.Die(true);
    m_Animator->SetTrigger("Smile");
    if (AudioManager* audio = AudioManager::Singleton()) audio->PlaySpikeSound(transform().Position());
}

}  // namespace Tolvane::Enemies
